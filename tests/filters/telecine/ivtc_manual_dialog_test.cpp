// Dialog 401 driven like a user through the headless dialog services.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "filters/telecine/ivtc_manual.h"
#include "filters/telecine/ivtc_manual_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_IVTC_Manual::Settings;

// Drives the filter's Configure through scripted dialog sessions and compares the settings left
// behind. Each test sets filter.settings, wraps clicks, typing and the closing button in a
// ScriptedUser, and passes both to the helper that opens the dialog on a headless desktop. The
// script runs inside that call, so it can check the controls and the live settings while the
// dialog is still open. Answers for the file chooser must be queued before the call, because
// Browse takes them during it.
Settings With(bool invert, uint8_t mode, const char* name) {
  Settings s;
  s.invertPolarity = invert;
  s.outputMode = mode;
  std::snprintf(s.fileName, kPathFieldSize, "%s", name);
  return s;
}

// Puts the three settings into one string, so a single comparison covers them all and a failure
// prints both sides readably.
std::string Describe(const Settings& s) {
  return "invert " + std::to_string(s.invertPolarity) + " mode " + std::to_string(s.outputMode) +
         " name '" + s.fileName + "'";
}

// The activation lives on this stack frame, so filter.activation is good only until the return;
// afterwards the tests read nothing but settings. The result is Configure's own: true after OK,
// false after Cancel.
bool Configure(TOVRA_IVTC_Manual& filter, ScriptedUser& user) {
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

TEST(IvtcManualDialog, ShowsTheSettingsAndOkReadsEveryControl) {
  struct Case {
    const char* what;
    Settings start;
    std::function<void(HeadlessDialog&)> user;  // before OK
    Settings expected;
  };
  // Rows that change something move away from their start values, so a control that OK failed to
  // read would show up as the old value.
  const Case cases[] = {
      {"untouched", With(true, 1, "C:\\seq.txt"), [](HeadlessDialog&) {},
       With(true, 1, "C:\\seq.txt")},
      {"every control changed", With(false, 1, "a.txt"),
       [](HeadlessDialog& d) {
         d.Click(IvtcManualInvertPolarityBox);
         d.Click(IvtcManualStableTelecineButton);
         d.Type(IvtcManualFileNameEdit, "D:\\film\\b.txt");
       },
       With(true, 2, "D:\\film\\b.txt")},
      // A mode only a script can give works as Stable telecine and is shown as it.
      {"script-only mode", With(false, 9, ""), [](HeadlessDialog&) {}, With(false, 2, "")},
      {"back to progressive", With(true, 2, "x"),
       [](HeadlessDialog& d) {
         d.Click(IvtcManualProgressiveButton);
         d.Click(IvtcManualInvertPolarityBox);
         d.Type(IvtcManualFileNameEdit, "");
       },
       With(false, 1, "")},
      {"a name longer than the field keeps 254 characters", With(false, 1, ""),
       [](HeadlessDialog& d) { d.Type(IvtcManualFileNameEdit, std::string(300, 'n')); },
       With(false, 1, std::string(254, 'n').c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_IVTC_Manual filter;
    filter.settings = c.start;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), "TOVRA - IVTC Manual");
      EXPECT_EQ(dialog.IsChecked(IvtcManualInvertPolarityBox), c.start.invertPolarity);
      EXPECT_EQ(dialog.IsChecked(IvtcManualProgressiveButton), c.start.outputMode == 1);
      // Tested as "not 1" rather than "is 2": start mode 9 must also light this button, and OK
      // then stores 2.
      EXPECT_EQ(dialog.IsChecked(IvtcManualStableTelecineButton), c.start.outputMode != 1);
      EXPECT_EQ(dialog.Text(IvtcManualFileNameEdit), c.start.fileName);
      c.user(dialog);
      dialog.PressOk();
    });
    EXPECT_TRUE(Configure(filter, user));
    EXPECT_EQ(Describe(filter.settings), Describe(c.expected));
  }
}

TEST(IvtcManualDialog, CancelPutsBackWhatBrowseAndClicksChanged) {
  TOVRA_IVTC_Manual filter;
  filter.settings = With(false, 1, "kept.txt");
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Click(IvtcManualInvertPolarityBox);
    dialog.Click(IvtcManualStableTelecineButton);
    dialog.Click(IvtcManualBrowseButton);
    // Browse writes to the live settings before the dialog closes. Checking that here proves
    // Cancel really has a changed name to undo.
    EXPECT_STREQ(filter.settings.fileName, "C:\\other.txt");
    dialog.PressCancel();
  });
  user.fileAnswers.push_back("C:\\other.txt");
  EXPECT_FALSE(Configure(filter, user));
  EXPECT_EQ(Describe(filter.settings), Describe(With(false, 1, "kept.txt")));
}

TEST(IvtcManualDialog, BrowseUsesTheTextFileChooser) {
  struct Case {
    std::optional<std::string> answer;
    std::string editAfter;
    std::string nameAfterOk;
  };
  const Case cases[] = {
      {"C:\\clips\\sequence.txt", "C:\\clips\\sequence.txt", "C:\\clips\\sequence.txt"},
      // A cancelled choice empties the stored name but leaves the edit, which OK then reads.
      {std::nullopt, "typed.txt", "typed.txt"},
  };
  for (const Case& c : cases) {
    TOVRA_IVTC_Manual filter;
    filter.settings = With(false, 1, "old.txt");
    ScriptedUser user([&](HeadlessDialog& dialog) {
      // Three different names are in play, old.txt stored, typed.txt in the edit and the chooser's
      // answer, so each check below shows which one won.
      dialog.Type(IvtcManualFileNameEdit, "typed.txt");
      dialog.Click(IvtcManualBrowseButton);
      // No answer means a cancelled chooser: the stored name is empty at this point, and becomes
      // typed.txt once OK reads the edit.
      EXPECT_STREQ(filter.settings.fileName, c.answer ? c.answer->c_str() : "");
      EXPECT_EQ(dialog.Text(IvtcManualFileNameEdit), c.editAfter);
      dialog.PressOk();
    });
    user.fileAnswers.push_back(c.answer);
    EXPECT_TRUE(Configure(filter, user));
    // Stops the test here unless exactly one request was made, since the lines below index the
    // first one.
    ASSERT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(user.requests[0].title, "Select File");
    EXPECT_EQ(user.requests[0].filterName, "Text Files");
    EXPECT_EQ(user.requests[0].filterPattern, "*.txt");
    EXPECT_TRUE(user.requests[0].promptToCreate);
    EXPECT_EQ(user.requests[0].capacity, kPathFieldSize);
    EXPECT_STREQ(filter.settings.fileName, c.nameAfterOk.c_str());
  }
}

}  // namespace
