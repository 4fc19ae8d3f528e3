// Dialog 601 driven like a user through the headless dialog services: what it shows, what OK
// and Cancel keep, the greying of disabled channels and the live preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/noise/median.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_Median::Settings;

// Control numbers of the dialog, which must match its template. For channel c the size is 6000 +
// 2c, the threshold 6001 + 2c, the disable box 6011 + c and the label 6014 + c. Square, Horizontal
// and Vertical here are buttons; the mode values stored in the settings are the TOVRA_Median ones,
// so Vertical is 6009 here but mode 3 there.
enum : int {
  Size0 = 6000,
  Threshold0 = 6001,
  Size1 = 6002,
  Threshold1 = 6003,
  Size2 = 6004,
  Threshold2 = 6005,
  TestMode = 6006,
  Square = 6007,
  Horizontal = 6008,
  Vertical = 6009,
  InterlaceMode = 6010,
  Disable0 = 6011,
  Disable1 = 6012,
  Disable2 = 6013,
  Label0 = 6014,
  Label1 = 6015,
  Label2 = 6016,
  ShowPreview = 6017,
};

// Runs the dialog once with the scripted user and returns what Configure returns, which is true
// for OK. Leaving out the preview gives a dialog whose preview button stays greyed.
bool Configure(TOVRA_Median& filter, ScriptedUser& user, FilterPreview* preview = nullptr) {
  FilterActivation activation = ActivationWith(preview);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

// Turns the settings into one line that a failed comparison can print. Each channel is
// size/threshold/disable, with flags as 0 or 1, so the defaults begin with 1/17/0.
std::string Describe(const Settings& s) {
  std::string text;
  for (int c = 0; c < 3; ++c)
    text += std::to_string(s.size[c]) + "/" + std::to_string(s.threshold[c]) + "/" +
            std::to_string(s.disable[c]) + " ";
  return text + "mode " + std::to_string(s.mode) + " test " + std::to_string(s.testMode) +
         " interlace " + std::to_string(s.interlaceMode);
}

TEST(MedianDialog, ShowsTheSettingsAndGreysDisabledRows) {
  TOVRA_Median filter;
  // The dialog must show such a value as it is; the limits apply to what is read from the edits.
  filter.settings.size[1] = -4;  // only a script gives one
  filter.settings.threshold[2] = 200;
  filter.settings.disable[1] = true;
  filter.settings.mode = TOVRA_Median::Vertical;
  filter.settings.interlaceMode = true;
  ScriptedUser user([](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.Caption(), "TOVRA - Median Filter");
    EXPECT_EQ(dialog.Text(Size0), "1");
    EXPECT_EQ(dialog.Text(Size1), "-4");
    EXPECT_EQ(dialog.Text(Threshold2), "200");
    EXPECT_TRUE(dialog.IsChecked(Vertical));
    EXPECT_FALSE(dialog.IsChecked(Square));
    EXPECT_TRUE(dialog.IsChecked(InterlaceMode));
    EXPECT_FALSE(dialog.IsChecked(TestMode));
    for (int id : {Size1, Threshold1, Label1}) EXPECT_FALSE(dialog.IsEnabled(id)) << id;
    for (int id : {Size0, Threshold0, Label0, Size2, Threshold2, Label2})
      EXPECT_TRUE(dialog.IsEnabled(id)) << id;
    EXPECT_FALSE(dialog.IsEnabled(ShowPreview));  // no preview offered
    // The first click enables channel 1, which was disabled, and the second disables channel 2, so
    // greying is checked in both directions.
    dialog.Click(Disable1);
    dialog.Click(Disable2);
    for (int id : {Size1, Threshold1, Label1}) EXPECT_TRUE(dialog.IsEnabled(id)) << id;
    for (int id : {Size2, Threshold2, Label2}) EXPECT_FALSE(dialog.IsEnabled(id)) << id;
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user));
  // Both clicks have to be undone by Cancel.
  EXPECT_TRUE(filter.settings.disable[1]);
  EXPECT_FALSE(filter.settings.disable[2]);
}

TEST(MedianDialog, OkKeepsWhatWasReadWithinItsLimits) {
  struct Case {
    std::vector<std::pair<int, std::string>> typed;
    std::vector<int> clicks;
    Settings want;
  };
  // Starts from the default settings and changes only the named fields, so a case states just what
  // differs and the comparison covers the rest.
  auto with = [](auto change) {
    Settings s;
    change(s);
    return s;
  };
  // Sizes are held to 1 to 50 and thresholds to at most 255: 0 becomes 1, 77 becomes 50 and 300
  // becomes 255. 4000000000, too large for a signed 32-bit int, must still end at 50 and not turn
  // negative. The text x is no number, so threshold 1 keeps its default.
  const Case cases[] = {
      {{}, {}, Settings{}},
      {{{Size0, "0"}, {Size1, "77"}, {Size2, "50"}}, {}, with([](Settings& s) {
         s.size[0] = 1;
         s.size[1] = 50;
         s.size[2] = 50;
       })},
      {{{Size0, "4000000000"}, {Threshold0, "300"}, {Threshold1, "x"}, {Threshold2, "0"}},
       {},
       with([](Settings& s) {
         s.size[0] = 50;
         s.threshold[0] = 255;
         s.threshold[2] = 0;
       })},
      {{}, {Horizontal, TestMode, InterlaceMode, Disable0, Disable2}, with([](Settings& s) {
         s.mode = TOVRA_Median::Horizontal;
         s.testMode = s.interlaceMode = true;
         s.disable[0] = s.disable[2] = true;
       })},
  };
  for (const Case& c : cases) {
    TOVRA_Median filter;
    ScriptedUser user([&c](HeadlessDialog& dialog) {
      // Typing comes before the clicks, so a case that also disables a channel can still fill in
      // its edits first.
      for (const auto& [id, text] : c.typed) dialog.Type(id, text);
      for (int id : c.clicks) dialog.Click(id);
      dialog.PressOk();
    });
    EXPECT_TRUE(Configure(filter, user));
    EXPECT_EQ(Describe(filter.settings), Describe(c.want));
  }
}

TEST(MedianDialog, ThePreviewFollowsEveryChangeAndCancelRestores) {
  TOVRA_Median filter;
  RecordingPreview preview;
  std::vector<std::string> seen;
  // Called for a chain restart as well as for a frame redraw, so seen gets one entry for each
  // refresh.
  preview.onRefresh = [&] { seen.push_back(Describe(filter.settings)); };
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_TRUE(dialog.IsEnabled(ShowPreview));
    dialog.Type(Size1, "3");        // the buffers change: the chain starts again
    dialog.Type(Threshold0, "40");  // the others redraw the frame
    dialog.Click(Vertical);
    dialog.Click(TestMode);
    dialog.Click(Disable2);
    dialog.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, user, &preview));
  // Keeps only the two kinds of refresh; binding and toggling calls are left out of the
  // comparison.
  std::vector<RecordingPreview::Kind> refreshes;
  for (const auto& call : preview.calls)
    if (call.kind == RecordingPreview::Frame || call.kind == RecordingPreview::Chain)
      refreshes.push_back(call.kind);
  // Only the size change restarts the chain. The threshold, mode, test mode and disable box each
  // redraw one frame.
  EXPECT_EQ(refreshes,
            (std::vector<RecordingPreview::Kind>{RecordingPreview::Chain, RecordingPreview::Frame,
                                                 RecordingPreview::Frame, RecordingPreview::Frame,
                                                 RecordingPreview::Frame}));
  // Five changes give five entries, so Cancel adds no refresh. The count must hold before seen[4]
  // is read, hence ASSERT.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "1/17/0 3/11/0 1/8/0 mode 1 test 0 interlace 0");
  // The changes add up: the last entry still has size 3 and threshold 40 from the first two steps.
  EXPECT_EQ(seen[4], "1/40/0 3/11/0 1/8/1 mode 3 test 1 interlace 0");
  EXPECT_EQ(Describe(filter.settings), Describe(Settings{}));
}

}  // namespace
