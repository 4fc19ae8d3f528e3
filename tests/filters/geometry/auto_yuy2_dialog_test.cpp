// Dialog 351: what it shows, which changes rebuild the chain or redraw the frame, the threshold's
// enabling, OK and Cancel, with and without a preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/geometry/auto_yuy2.h"
#include "filters/geometry/auto_yuy2_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Settings = TOVRA_AutoYUY2::Settings;
using Call = RecordingPreview::Call;

// A snapshot of the dialog's controls, taken while it is open so that the checks can run after
// Configure has returned.
struct Opened {
  bool yuy2, uyvy, planar, progressive, interlaced, automatic, test;
  std::string threshold;
  bool thresholdEnabled, labelEnabled, previewEnabled;
};

// The values fill Opened by position, so their order must match its fields. Swapping two of the
// flags would still compile and would make the tests compare the wrong controls.
Opened Look(HeadlessDialog& d) {
  return {d.IsChecked(AutoYuy2Yuy2Button),       d.IsChecked(AutoYuy2UyvyButton),
          d.IsChecked(AutoYuy2Planar422Button),  d.IsChecked(AutoYuy2ProgressiveButton),
          d.IsChecked(AutoYuy2InterlacedButton), d.IsChecked(AutoYuy2AutomaticButton),
          d.IsChecked(AutoYuy2TestButton),       d.Text(AutoYuy2ThresholdEdit),
          d.IsEnabled(AutoYuy2ThresholdEdit),    d.IsEnabled(AutoYuy2ThresholdLabel),
          d.IsEnabled(AutoYuy2PreviewButton)};
}

TEST(AutoYuy2Dialog, OpensOnTheSettingsWithTheThresholdOnlyForAdaptiveModes) {
  struct Case {
    Settings settings;
    bool thresholdEnabled;
  };
  // Modes 2 and 3 enable the threshold; 0 and 1 do not. The last case uses a format and a mode
  // that no button stands for: every radio button must then be clear and the threshold disabled.
  const Case cases[] = {{{0, 0, 4}, false},
                        {{1, 1, 9}, false},
                        {{2, 2, 30}, true},
                        {{0, 3, 255}, true},
                        {{7, 9, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.settings.outputFormat) << " " << int(c.settings.convertMode));
    TOVRA_AutoYUY2 filter;
    filter.settings = c.settings;
    RecordingPreview preview;
    FilterActivation activation = ActivationWith(&preview);
    filter.activation = &activation;
    Opened seen{};
    std::string caption;
    ScriptedUser user([&](HeadlessDialog& d) {
      caption = d.Caption();
      seen = Look(d);
      d.PressOk();
    });
    HeadlessDesktop desktop(user);
    EXPECT_TRUE(filter.Configure(desktop.Handle()));
    EXPECT_EQ(caption, "TOVRA - AutoYUY2");
    const int output = c.settings.outputFormat, mode = c.settings.convertMode;
    // For output format 7 and mode 9 all seven comparisons expect false, which is how the
    // no-button case is checked without special handling.
    EXPECT_EQ(seen.yuy2, output == 0);
    EXPECT_EQ(seen.uyvy, output == 1);
    EXPECT_EQ(seen.planar, output == 2);
    EXPECT_EQ(seen.progressive, mode == 0);
    EXPECT_EQ(seen.interlaced, mode == 1);
    EXPECT_EQ(seen.automatic, mode == 2);
    EXPECT_EQ(seen.test, mode == 3);
    EXPECT_EQ(seen.threshold, std::to_string(c.settings.threshold));
    EXPECT_EQ(seen.thresholdEnabled, c.thresholdEnabled);
    EXPECT_EQ(seen.labelEnabled, c.thresholdEnabled);
    EXPECT_TRUE(seen.previewEnabled);
    // OK on an untouched dialog keeps even the values only a script can give.
    EXPECT_EQ(filter.settings.outputFormat, c.settings.outputFormat);
    EXPECT_EQ(filter.settings.convertMode, c.settings.convertMode);
    EXPECT_EQ(filter.settings.threshold, c.settings.threshold);
  }
}

// The preview sees the settings as they are at each refresh.
TEST(AutoYuy2Dialog, FormatRebuildsTheChainModeAndThresholdRedrawTheFrame) {
  // Both buttons follow the same clicks and must produce the same preview calls; the return value
  // and the final settings are what differ.
  for (const int button : {ControlOk, ControlCancel}) {
    SCOPED_TRACE(button == ControlOk ? "OK" : "Cancel");
    TOVRA_AutoYUY2 filter;
    filter.settings = {2, 0, 4};
    RecordingPreview preview;
    std::vector<std::string> seenAtRefresh;
    // Reads the filter's settings at the moment of the refresh, so a dialog that refreshed first
    // and stored the change afterwards would record the old values.
    preview.onRefresh = [&] {
      seenAtRefresh.push_back(std::to_string(filter.settings.outputFormat) + " " +
                              std::to_string(filter.settings.convertMode) + " " +
                              std::to_string(filter.settings.threshold));
    };
    FilterActivation activation = ActivationWith(&preview);
    filter.activation = &activation;
    std::vector<bool> enabled;
    WindowHandle previewButton = nullptr, dialogWindow = nullptr;
    ScriptedUser user([&](HeadlessDialog& d) {
      previewButton = d.ControlWindow(AutoYuy2PreviewButton);
      dialogWindow = d.Window();
      // This click rebuilds the chain. Each mode click and each edit of the threshold after it
      // redraws the frame, even the "x" that changes nothing, which is why "1 3 44" is recorded
      // twice. Toggling the preview is not a refresh and adds no entry.
      d.Click(AutoYuy2UyvyButton);
      d.Click(AutoYuy2AutomaticButton);
      enabled.push_back(d.IsEnabled(AutoYuy2ThresholdEdit));
      // 300 - 256 = 44, which is what the next refresh must already see.
      d.Type(AutoYuy2ThresholdEdit, "300");  // low 8 bits: 44
      d.Click(AutoYuy2InterlacedButton);
      enabled.push_back(d.IsEnabled(AutoYuy2ThresholdEdit));
      d.Click(AutoYuy2TestButton);
      d.Type(AutoYuy2ThresholdEdit, "x");  // not a number: the threshold stays
      d.Click(AutoYuy2PreviewButton);
      d.Click(button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), button == ControlOk);
    EXPECT_EQ(seenAtRefresh,
              (std::vector<std::string>{"1 0 4", "1 2 4", "1 2 44", "1 1 44", "1 3 44", "1 3 44"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    using Kind = RecordingPreview::Kind;
    std::vector<Kind> kinds;
    for (const Call& call : preview.calls) kinds.push_back(call.kind);
    EXPECT_EQ(kinds,
              (std::vector<Kind>{
                  RecordingPreview::Bind, RecordingPreview::Chain, RecordingPreview::Frame,
                  RecordingPreview::Frame, RecordingPreview::Frame, RecordingPreview::Frame,
                  RecordingPreview::Frame, RecordingPreview::Toggle, RecordingPreview::Bind}));
    // Stops the test before the indexing below if a call is missing, as reading element 7 of a
    // shorter vector would be undefined.
    ASSERT_EQ(preview.calls.size(), 9u);
    // Opening binds the dialog's preview button, toggling passes the dialog's own window, and
    // closing binds null to release the button.
    EXPECT_EQ(preview.calls.front().window, previewButton);
    EXPECT_EQ(preview.calls[7].window, dialogWindow);
    EXPECT_EQ(preview.calls.back().window, nullptr);
    // The changes were already live during the preview, so Cancel has to put back the three
    // opening values, not merely skip storing new ones.
    const Settings expected = button == ControlOk ? Settings{1, 3, 44} : Settings{2, 0, 4};
    EXPECT_EQ(filter.settings.outputFormat, expected.outputFormat);
    EXPECT_EQ(filter.settings.convertMode, expected.convertMode);
    EXPECT_EQ(filter.settings.threshold, expected.threshold);
  }
}

TEST(AutoYuy2Dialog, WithoutAPreviewTheChoicesStillTakeEffectOnOk) {
  TOVRA_AutoYUY2 filter;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  // Both flags start opposite to what is expected, so the test fails if the callback never runs.
  bool previewEnabled = true, thresholdEnabled = false;
  ScriptedUser user([&](HeadlessDialog& d) {
    previewEnabled = d.IsEnabled(AutoYuy2PreviewButton);
    d.Click(AutoYuy2Yuy2Button);
    d.Click(AutoYuy2TestButton);
    thresholdEnabled = d.IsEnabled(AutoYuy2ThresholdEdit);
    d.Type(AutoYuy2ThresholdEdit, "17");
    // The button is disabled without a preview; clicking it must neither fail nor disturb the
    // choices made before it.
    d.Click(AutoYuy2PreviewButton);
    d.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(filter.Configure(desktop.Handle()));
  EXPECT_FALSE(previewEnabled);
  EXPECT_TRUE(thresholdEnabled);
  EXPECT_EQ(filter.settings.outputFormat, 0);
  EXPECT_EQ(filter.settings.convertMode, 3);
  EXPECT_EQ(filter.settings.threshold, 17);
}

}  // namespace
