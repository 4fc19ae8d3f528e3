// Dialog 301 driven like a user through the headless dialog services.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "filters/telecine/ivtc.h"
#include "filters/telecine/ivtc_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_IVTC::Settings;

// Puts the settings into one line, so a single comparison covers them all and a failure prints
// both sets in readable form.
std::string Describe(const Settings& s) {
  char text[512];
  std::snprintf(text, sizeof(text),
                "of %d inv %d stable %d nodei %d anime %d tri %d y %d nozero %d nomap %d manual %d "
                "mode %d thresholds %d %d %d lines %d dmode %d name '%s'",
                s.outputFiltering, s.invertPolarity, s.stableSequence, s.disableDeinterlace,
                s.blendAnime, s.trilinear, s.yOnly, s.disableZeroMode, s.disableMotionMapFiltering,
                s.manualMode, s.outputMode, s.telecineThreshold, s.outputFilterThreshold,
                s.deinterlaceThreshold, s.linesRemoved, s.deinterlaceMode, s.fileName);
  return text;
}

// Runs the dialog on a headless desktop that plays the user's script, and returns the filter's
// answer: true after OK, false after Cancel.
bool Configure(TOVRA_IVTC& filter, ScriptedUser& user) {
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

TEST(IvtcDialog, OkReadsEveryControl) {
  TOVRA_IVTC filter;
  ScriptedUser user([&](HeadlessDialog& d) {
    EXPECT_EQ(d.Caption(), "TOVRA - IVTC Filter");
    EXPECT_TRUE(d.IsChecked(IvtcProgressiveButton));
    EXPECT_TRUE(d.IsChecked(IvtcSmartButton));
    EXPECT_TRUE(d.IsChecked(IvtcBilinearButton));
    EXPECT_EQ(d.Text(IvtcTelecineEdit), "15");
    EXPECT_FALSE(d.IsEnabled(IvtcYOnlyBox));
    EXPECT_FALSE(d.IsEnabled(IvtcFileNameEdit));
    EXPECT_FALSE(d.IsEnabled(IvtcBrowseButton));
    // The order of clicks matters: Y only can be used only once output filtering is on, and the
    // file name and Browse only once manual mode is on.
    d.Click(IvtcOutputFilteringBox);
    EXPECT_TRUE(d.IsEnabled(IvtcYOnlyBox));
    d.Click(IvtcYOnlyBox);
    d.Click(IvtcManualModeBox);
    EXPECT_TRUE(d.IsEnabled(IvtcFileNameEdit));
    EXPECT_TRUE(d.IsEnabled(IvtcBrowseButton));
    d.Type(IvtcFileNameEdit, "C:\\seq.txt");
    // A click toggles. Deinterlacing is disabled by default, so its box ends up cleared while the
    // other five end up set; the Y only box above is cleared in the same way.
    for (int box : {IvtcInvertPolarityBox, IvtcStableSequenceBox, IvtcDisableDeinterlaceBox,
                    IvtcBlendAnimeBox, IvtcDisableZeroModeBox, IvtcDisableMotionMapBox})
      d.Click(box);
    d.Click(IvtcStableTelecineButton);
    d.Click(IvtcStandardButton);
    d.Click(IvtcTrilinearButton);
    d.Type(IvtcTelecineEdit, "300");  // keeps its low 8 bits
    d.Type(IvtcOutputFilterEdit, "7");
    d.Type(IvtcDeinterlaceEdit, "not a number");  // leaves the setting as it was
    d.Type(IvtcLinesRemovedEdit, "9");
    d.PressOk();
  });
  EXPECT_TRUE(Configure(filter, user));
  // Begins with the defaults, so settings the script leaves alone, such as the deinterlace
  // threshold after the unreadable text, are checked as well.
  Settings expected;
  expected.outputFiltering = true;
  expected.yOnly = false;
  expected.manualMode = true;
  std::snprintf(expected.fileName, kPathFieldSize, "C:\\seq.txt");
  expected.invertPolarity = expected.stableSequence = expected.blendAnime = true;
  expected.disableZeroMode = expected.disableMotionMapFiltering = true;
  expected.disableDeinterlace = false;
  expected.outputMode = TOVRA_IVTC::StableTelecine;
  expected.deinterlaceMode = TOVRA_IVTC::Standard;
  expected.trilinear = true;
  // 300 - 256 = 44.
  expected.telecineThreshold = 44;
  expected.outputFilterThreshold = 7;
  expected.linesRemoved = 9;
  EXPECT_EQ(Describe(filter.settings), Describe(expected));
}

TEST(IvtcDialog, CancelPutsBackWhatBrowseAndClicksChanged) {
  TOVRA_IVTC filter;
  // Without manual mode the Browse button would be disabled. Both settings are made before the
  // text is taken, so they belong to what Cancel has to bring back.
  filter.settings.manualMode = true;
  std::snprintf(filter.settings.fileName, kPathFieldSize, "kept.txt");
  const std::string before = Describe(filter.settings);
  ScriptedUser user([&](HeadlessDialog& d) {
    d.Click(IvtcInvertPolarityBox);
    d.Click(IvtcBrowseButton);
    // Browse writes the chosen path into the live settings while the dialog is still open. Cancel
    // therefore cannot just skip reading the controls; it has to restore the earlier values.
    EXPECT_STREQ(filter.settings.fileName, "C:\\other.txt");
    EXPECT_EQ(d.Text(IvtcFileNameEdit), "C:\\other.txt");
    d.PressCancel();
  });
  // The answer must be queued before Configure, which is when the script above runs and asks for a
  // file.
  user.fileAnswers.push_back("C:\\other.txt");
  EXPECT_FALSE(Configure(filter, user));
  EXPECT_EQ(Describe(filter.settings), before);
}

}  // namespace
