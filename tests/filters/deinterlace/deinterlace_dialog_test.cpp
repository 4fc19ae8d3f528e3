// Dialog 201 driven like a user through the headless dialog services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "filters/deinterlace/deinterlace.h"
#include "filters/deinterlace/deinterlace_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_Deinterlace::Settings;

// Starts from a default Settings and overrides five fields, so a case names only what matters to
// it. With(3) and With(3, false) differ in discardBottom alone, and the default name is the empty
// string, which overwrites whatever name the defaults hold.
Settings With(uint8_t mode, bool discardBottom = true, bool tff = true, bool fileMode = false,
              const char* name = "") {
  Settings s;
  s.mode = mode;
  s.discardBottom = discardBottom;
  s.topFieldFirst = tff;
  s.fileMode = fileMode;
  // The fixed "%s" keeps percent signs in a name literal, and snprintf cuts a name longer than the
  // field while still writing the terminator.
  std::snprintf(s.fileName, kPathFieldSize, "%s", name);
  return s;
}

// Compares field by field instead of by bytes, because whatever lies behind the terminator in
// fileName must not count. Turning one side into std::string makes == compare the text; two bare
// char arrays would compare as addresses.
bool Same(const Settings& a, const Settings& b) {
  return a.mode == b.mode && a.discardBottom == b.discardBottom &&
         a.topFieldFirst == b.topFieldFirst && a.fileMode == b.fileMode &&
         std::string(a.fileName) == b.fileName;
}

// Text for SCOPED_TRACE and failure messages. std::to_string promotes the uint8_t mode to int, so
// mode 6 prints as "6" and not as a control character; the flags print as 0 or 1.
std::string Describe(const Settings& s) {
  return "mode " + std::to_string(s.mode) + " discardBottom " + std::to_string(s.discardBottom) +
         " tff " + std::to_string(s.topFieldFirst) + " fileMode " + std::to_string(s.fileMode) +
         " name '" + s.fileName + "'";
}

// Runs the dialog on `filter` with `script` as the user; answers Configure's result.
bool Configure(TOVRA_Deinterlace& filter, ScriptedUser& user, FilterPreview* preview = nullptr) {
  // The filter receives a pointer to this local, so the activation has to stay alive through the
  // whole Configure call. Callers read only filter.settings once this helper has returned.
  FilterActivation activation = ActivationWith(preview);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

// One flag per group of controls that is greyed or enabled together. The tables below fill it by
// position, so the order methods, discard, fieldOrder, file must stay as it is.
struct Enabling {
  bool methods, discard, fieldOrder, file;
};

// Reads one control from each group as its representative, then expects the rest of the group to
// agree with it. A mismatch is recorded without stopping the test, and the returned value still
// describes the representatives.
Enabling EnablingOf(const HeadlessDialog& dialog) {
  // Holds when each listed control has the given state. It is called with false as well as true,
  // so a group that should be grey fails if even one of its members is still enabled.
  const auto all = [&](std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
      if (dialog.IsEnabled(id) != enabled) return false;
    return true;
  };
  const bool methods = dialog.IsEnabled(DeinterlaceBilinearButton);
  const bool discard = dialog.IsEnabled(DeinterlaceDiscardTopButton);
  const bool fieldOrder = dialog.IsEnabled(DeinterlaceTopFirstButton);
  const bool file = dialog.IsEnabled(DeinterlaceFileNameEdit);
  EXPECT_TRUE(all({DeinterlaceMethodGroup, DeinterlaceBilinearButton, DeinterlaceTrilinearButton,
                   DeinterlaceInterpolateButton, DeinterlaceYadifButton},
                  methods));
  EXPECT_TRUE(
      all({DeinterlaceDiscardTopButton, DeinterlaceDiscardBottomButton, DeinterlaceDiscardGroup},
          discard));
  EXPECT_TRUE(
      all({DeinterlaceTopFirstButton, DeinterlaceBottomFirstButton, DeinterlaceFieldOrderGroup},
          fieldOrder));
  EXPECT_TRUE(all({DeinterlaceFileNameEdit, DeinterlaceBrowseButton}, file));
  return {methods, discard, fieldOrder, file};
}

// Lets the tests compare a whole dialog state at once. A group added to Enabling has to be added
// here too, or a difference in it would go unnoticed.
bool operator==(const Enabling& a, const Enabling& b) {
  return a.methods == b.methods && a.discard == b.discard && a.fieldOrder == b.fieldOrder &&
         a.file == b.file;
}

}  // namespace

// Opens the dialog on each case's settings, inspects it from inside the scripted user, then
// cancels. For modes 3 to 6 the mode decides which discard button is shown, whatever discardBottom
// says: With(3) has discardBottom true and still shows "discard top". For modes 1, 2 and 9 the
// flag decides.
TEST(DeinterlaceDialog, OpensWithTheSettingsShownAndGroupsEnabled) {
  struct Case {
    Settings settings;
    std::vector<int> checked;  // every other button of the dialog is clear
    // The edit shows the stored name only in file mode: "kept.txt" with fileMode false opens as an
    // empty edit.
    std::string fileText;
    Enabling enabling;
  };
  // Modes 3 and 6 show "discard top", 4 and 5 "discard bottom". The unknown mode 9 checks no
  // method button but leaves the method group enabled, and file mode greys each group except its
  // own.
  const Case cases[] = {
      {With(1),
       {DeinterlaceBilinearButton, DeinterlaceDiscardBottomButton, DeinterlaceTopFirstButton},
       "",
       {true, false, false, false}},
      {With(2, false, false),
       {DeinterlaceTrilinearButton, DeinterlaceDiscardTopButton, DeinterlaceBottomFirstButton},
       "",
       {true, false, false, false}},
      {With(3),
       {DeinterlaceInterpolateButton, DeinterlaceDiscardTopButton, DeinterlaceTopFirstButton},
       "",
       {true, true, false, false}},
      {With(4, false),
       {DeinterlaceInterpolateButton, DeinterlaceDiscardBottomButton, DeinterlaceTopFirstButton},
       "",
       {true, true, false, false}},
      {With(5, false, false),
       {DeinterlaceYadifButton, DeinterlaceDiscardBottomButton, DeinterlaceBottomFirstButton},
       "",
       {true, true, true, false}},
      {With(6),
       {DeinterlaceYadifButton, DeinterlaceDiscardTopButton, DeinterlaceTopFirstButton},
       "",
       {true, true, true, false}},
      {With(9),
       {DeinterlaceDiscardBottomButton, DeinterlaceTopFirstButton},
       "",
       {true, false, false, false}},
      {With(1, true, true, false, "kept.txt"),
       {DeinterlaceBilinearButton, DeinterlaceDiscardBottomButton, DeinterlaceTopFirstButton},
       "",
       {true, false, false, false}},
      {With(6, true, true, true, "C:\\r.txt"),
       {DeinterlaceYadifButton, DeinterlaceDiscardTopButton, DeinterlaceTopFirstButton,
        DeinterlaceFileModeBox},
       "C:\\r.txt",
       {false, false, false, true}},
  };
  // The full set of check and radio buttons the loop below goes through. A button missing here
  // would never be checked for being wrongly set.
  const int buttons[] = {
      DeinterlaceBilinearButton, DeinterlaceTrilinearButton,   DeinterlaceInterpolateButton,
      DeinterlaceYadifButton,    DeinterlaceDiscardTopButton,  DeinterlaceDiscardBottomButton,
      DeinterlaceTopFirstButton, DeinterlaceBottomFirstButton, DeinterlaceFileModeBox};
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.settings));
    TOVRA_Deinterlace filter;
    filter.settings = c.settings;
    // The lambda runs inside Configure and captures by reference, so the case and the button list
    // must outlive that call.
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), "TOVRA - Deinterlace");
      for (int id : buttons) {
        // Looked up for each button, so one that is checked without being listed in the case fails
        // just like a listed one that is clear.
        const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        EXPECT_EQ(dialog.IsChecked(id), expected) << "button " << id;
      }
      EXPECT_EQ(dialog.Text(DeinterlaceFileNameEdit), c.fileText);
      EXPECT_TRUE(EnablingOf(dialog) == c.enabling);
      EXPECT_FALSE(dialog.IsEnabled(DeinterlacePreviewButton));  // no preview offered
      dialog.PressCancel();
    });
    // Cancel makes Configure answer false. The settings must then equal the starting ones,
    // including mode 9, which no button stands for, and the name "kept.txt", which the edit never
    // showed.
    EXPECT_FALSE(Configure(filter, user));
    EXPECT_TRUE(Same(filter.settings, c.settings));
  }
}

// What a sequence of clicks leaves in the settings on OK.
TEST(DeinterlaceDialog, OkReadsTheModeInAgreementWithTheDiscardButtons) {
  struct Case {
    const char* what;
    Settings start;
    std::vector<int> clicks;
    std::string typed;  // into the file name edit, before the clicks; empty: untouched
    Settings expected;
  };
  // OK derives mode and discardBottom together from the buttons. "yadif, bottom, bff" starts at
  // With(2), whose discardBottom is true, so Yadif gives mode 5 and the field-order click clears
  // topFieldFirst. Untouched mode 3 opens with "discard top" checked, so OK turns discardBottom
  // from true to false. Mode 9 has no method button to read and stays 9.
  const Case cases[] = {
      {"interpolate, top",
       With(1),
       {DeinterlaceInterpolateButton, DeinterlaceDiscardTopButton},
       "",
       With(3, false)},
      {"interpolate, bottom",
       With(1, false),
       {DeinterlaceInterpolateButton, DeinterlaceDiscardBottomButton},
       "",
       With(4, true)},
      {"yadif, top",
       With(1),
       {DeinterlaceYadifButton, DeinterlaceDiscardTopButton},
       "",
       With(6, false)},
      {"yadif keeps the shown field", With(3), {DeinterlaceYadifButton}, "", With(6, false)},
      {"yadif, bottom, bff",
       With(2),
       {DeinterlaceYadifButton, DeinterlaceBottomFirstButton},
       "",
       With(5, true, false)},
      {"bilinear keeps discard and order",
       With(6, false, false),
       {DeinterlaceBilinearButton},
       "",
       With(1, false, false)},
      {"trilinear", With(4), {DeinterlaceTrilinearButton}, "", With(2)},
      {"untouched script mode 3", With(3), {}, "", With(3, false)},
      {"untouched unknown mode", With(9, false), {}, "", With(9, false)},
      {"file name emptied outside file mode",
       With(1, true, true, false, "old.txt"),
       {},
       "",
       With(1)},
      {"file mode takes the edit",
       With(1),
       {DeinterlaceFileModeBox},
       "D:\\a\\b.txt",
       With(1, true, true, true, "D:\\a\\b.txt")},
      {"file mode off empties the name",
       With(2, true, true, true, "x.txt"),
       {DeinterlaceFileModeBox},
       "",
       With(2)},
      {"file name typed after ticking",
       With(2, true, true, true, "x.txt"),
       {},
       "y.txt",
       With(2, true, true, true, "y.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_Deinterlace filter;
    filter.settings = c.start;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      if (!c.typed.empty()) {
        // Remembered before any click, since ticking the box enables the edit and the answer would
        // then be true in both cases.
        const bool wasEnabled = dialog.IsEnabled(DeinterlaceFileNameEdit);
        if (!wasEnabled)
          dialog.Click(DeinterlaceFileModeBox);  // the edit only takes text in file mode
        dialog.Type(DeinterlaceFileNameEdit, c.typed);
        // Puts file mode back as the case started it. In "file mode takes the edit" the box is
        // thus ticked, unticked, then ticked again by the case's own click, and the typed path has
        // to survive in the edit.
        if (!wasEnabled) dialog.Click(DeinterlaceFileModeBox);
      }
      for (int id : c.clicks) dialog.Click(id);
      dialog.PressOk();
    });
    EXPECT_TRUE(Configure(filter, user));
    EXPECT_TRUE(Same(filter.settings, c.expected)) << Describe(filter.settings);
  }
}

// Checks the greying after each click in one dialog session, starting from default settings.
TEST(DeinterlaceDialog, EnablingFollowsTheClicks) {
  TOVRA_Deinterlace filter;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    // The steps build on each other, so their order matters. Ticking file mode after Yadif greys
    // the other three groups, and unticking it must bring back Yadif's state {true, true, true,
    // false}, not that of a freshly opened dialog.
    const std::pair<int, Enabling> steps[] = {
        {DeinterlaceInterpolateButton, {true, true, false, false}},
        {DeinterlaceYadifButton, {true, true, true, false}},
        {DeinterlaceFileModeBox, {false, false, false, true}},
        {DeinterlaceFileModeBox, {true, true, true, false}},
        {DeinterlaceTrilinearButton, {true, false, false, false}},
        {DeinterlaceBilinearButton, {true, false, false, false}},
    };
    for (const auto& [click, enabling] : steps) {
      dialog.Click(click);
      EXPECT_TRUE(EnablingOf(dialog) == enabling) << "after clicking " << click;
    }
    dialog.PressCancel();
  });
  Configure(filter, user);
}

// Mode buttons set the chain up again (buffers and lag depend on the method); the discard and
// field-order buttons redraw the frame. Each refresh sees the settings as read at that moment.
TEST(DeinterlaceDialog, PreviewRestartsOnMethodsAndRedrawsOnFields) {
  TOVRA_Deinterlace filter;
  RecordingPreview preview;
  std::vector<uint8_t> modesSeen;
  std::vector<bool> orderSeen;
  // Called during each refresh, while the dialog is still open, so it records what the filter
  // would process at that moment. The two vectors therefore grow by one entry per Chain or Frame
  // call, five in this script.
  preview.onRefresh = [&] {
    modesSeen.push_back(filter.settings.mode);
    orderSeen.push_back(filter.settings.topFieldFirst);
  };
  // Filled in from inside the dialog, because the expected calls further down name these handles.
  WindowHandle window = nullptr, button = nullptr;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    window = dialog.Window();
    button = dialog.ControlWindow(DeinterlacePreviewButton);
    EXPECT_TRUE(dialog.IsEnabled(DeinterlacePreviewButton));
    // Switches the preview on before the other clicks. It accounts for the Toggle call and adds no
    // refresh of its own.
    dialog.Click(DeinterlacePreviewButton);
    dialog.Click(DeinterlaceYadifButton);
    dialog.Click(DeinterlaceDiscardTopButton);
    dialog.Click(DeinterlaceBottomFirstButton);
    dialog.Click(DeinterlaceInterpolateButton);
    dialog.Click(DeinterlaceDiscardBottomButton);
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user, &preview));
  using Call = RecordingPreview::Call;
  // The order is part of the check: the preview button is bound when the dialog opens, each method
  // click gives Chain, each discard or field-order click gives Frame, and closing ends with a Bind
  // to nullptr.
  const std::vector<Call> expected = {
      {RecordingPreview::Bind, button},   {RecordingPreview::Toggle, window},
      {RecordingPreview::Chain, nullptr}, {RecordingPreview::Frame, nullptr},
      {RecordingPreview::Frame, nullptr}, {RecordingPreview::Chain, nullptr},
      {RecordingPreview::Frame, nullptr}, {RecordingPreview::Bind, nullptr},
  };
  EXPECT_EQ(preview.calls, expected);
  // Yadif with the default "discard bottom" gives 5, "discard top" makes it 6, and the field order
  // leaves it at 6. Interpolate keeps the top choice and gives 3, then "discard bottom" gives 4.
  EXPECT_EQ(modesSeen, (std::vector<uint8_t>{5, 6, 6, 3, 4}));
  EXPECT_EQ(orderSeen, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_TRUE(Same(filter.settings, Settings{}));  // Cancel undid what the preview showed
}

// Without a preview the buttons still work and nothing else happens.
TEST(DeinterlaceDialog, WorksWithoutAPreview) {
  TOVRA_Deinterlace filter;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Click(DeinterlacePreviewButton);  // greyed: ignored
    dialog.Click(DeinterlaceYadifButton);
    dialog.Click(DeinterlaceDiscardTopButton);
    dialog.PressOk();
  });
  EXPECT_TRUE(Configure(filter, user));
  // Mode 6 is Yadif with "discard top", so both clicks after the ignored one reached the settings.
  EXPECT_EQ(filter.settings.mode, 6);
}

// Separates the moment text is typed from the moment it is stored: the edit is read when file mode
// is ticked on, not on each keystroke.
TEST(DeinterlaceDialog, TickingFileModeTakesTheEditAtOnce) {
  TOVRA_Deinterlace filter;
  filter.settings = With(1, true, true, true, "first.txt");
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Type(DeinterlaceFileNameEdit, "second.txt");
    EXPECT_STREQ(filter.settings.fileName, "first.txt");  // typing alone changes nothing yet
    // Two clicks are needed because the box starts ticked. The first turns file mode off, and the
    // second turns it on and copies the edit, still holding "second.txt", into the settings.
    dialog.Click(DeinterlaceFileModeBox);
    EXPECT_FALSE(filter.settings.fileMode);
    dialog.Click(DeinterlaceFileModeBox);
    EXPECT_TRUE(filter.settings.fileMode);
    EXPECT_STREQ(filter.settings.fileName, "second.txt");
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user));
  // The new name was already in the settings while the dialog was open, so Cancel has to put the
  // old one back rather than merely skip a final read.
  EXPECT_STREQ(filter.settings.fileName, "first.txt");
  EXPECT_TRUE(filter.settings.fileMode);
}

// Runs the browse button with a chosen file and with a cancelled chooser, checking the stored name
// and the edit separately, since the two can differ until OK.
TEST(DeinterlaceDialog, BrowseUsesTheTextFileChooser) {
  struct Case {
    // The user's reply to the file chooser; nullopt stands for closing it without a choice.
    std::optional<std::string> answer;
    std::string editAfter;
    std::string nameAfterOk;
  };
  const Case cases[] = {
      {"C:\\clips\\ranges.txt", "C:\\clips\\ranges.txt", "C:\\clips\\ranges.txt"},
      // A cancelled choice empties the stored name but leaves the edit, which OK then reads.
      {std::nullopt, "typed.txt", "typed.txt"},
  };
  for (const Case& c : cases) {
    TOVRA_Deinterlace filter;
    filter.settings = With(1, true, true, true, "old.txt");
    ScriptedUser user([&](HeadlessDialog& dialog) {
      // Typed first so that the edit differs from the stored "old.txt". After a cancelled choice
      // the test can then tell text left in the edit from text restored out of the settings.
      dialog.Type(DeinterlaceFileNameEdit, "typed.txt");
      dialog.Click(DeinterlaceBrowseButton);
      EXPECT_STREQ(filter.settings.fileName, c.answer ? c.answer->c_str() : "");
      EXPECT_EQ(dialog.Text(DeinterlaceFileNameEdit), c.editAfter);
      dialog.PressOk();
    });
    // Queued before Configure runs, because the chooser opens and takes its answer during that
    // call.
    user.fileAnswers.push_back(c.answer);
    EXPECT_TRUE(Configure(filter, user));
    // An ASSERT, since the lines below index requests[0] and must not run on an empty list.
    ASSERT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(user.requests[0].title, "Select File");
    EXPECT_EQ(user.requests[0].filterName, "Text Files");
    EXPECT_EQ(user.requests[0].filterPattern, "*.txt");
    EXPECT_TRUE(user.requests[0].promptToCreate);
    // The chooser is told the size of the settings' own name field, so that a returned path fits
    // into it.
    EXPECT_EQ(user.requests[0].capacity, kPathFieldSize);
    EXPECT_STREQ(filter.settings.fileName, c.nameAfterOk.c_str());
  }
}
