// Dialogs 801 (Smart Deinterlace), 701 (Deinterlace II) and 501 (Field Shift) driven headless:
// what they show, what OK reads, what Cancel restores, the enabling and the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/deinterlace/deinterlace_ii.h"
#include "filters/deinterlace/deinterlace_ii_controls.h"
#include "filters/deinterlace/field_shift.h"
#include "filters/deinterlace/field_shift_controls.h"
#include "filters/deinterlace/smart_deinterlace.h"
#include "filters/deinterlace/smart_deinterlace_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using Smart = TOVRA_Smart_Deinterlace::Settings;
using Advanced = TOVRA_DeinterlaceII::Settings;

// Texts for up to three edits. nullopt and "" are different inputs: nullopt never touches the
// edit, while "" replaces its text with nothing, which OK then has to read.
struct Typed {
  std::optional<std::string> first, second, third;  // nullopt: left as shown
};

// Runs `filter`'s dialog, typing into the three edits and pressing `button`; answers Configure.
template <class Filter>
bool TypeAndPress(Filter& filter, const int (&edits)[3], const Typed& typed, int button,
                  std::vector<std::string>* shown = nullptr) {
  // No preview is offered. The activation is a local the filter points to, so it has to last until
  // Configure returns.
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    if (shown != nullptr)
      for (int id : edits) shown->push_back(dialog.Text(id));
    // Pointers to the three members let one loop pair text i with edit i. The order first, second,
    // third must match the order of the ids in edits.
    const std::optional<std::string>* texts[3] = {&typed.first, &typed.second, &typed.third};
    for (int i = 0; i < 3; ++i)
      if (*texts[i]) dialog.Type(edits[i], **texts[i]);
    // Clicks the OK or Cancel control by its id, which ends the dialog and decides what Configure
    // answers.
    dialog.Click(button);
  });
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

// Types into the three edits and checks what each ending leaves in the settings, starting from the
// defaults 10, 0 and 1.
TEST(SmartDeinterlaceDialog, ReadsThresholdOffsetAndPeriodOnOkAndRestoresOnCancel) {
  const int edits[3] = {SmartDeinterlaceThresholdEdit, SmartDeinterlaceOffsetEdit,
                        SmartDeinterlacePeriodEdit};
  struct Case {
    const char* what;
    Typed typed;
    int button;
    uint8_t threshold;
    uint32_t offset;
    uint8_t period;
  };
  // Threshold and period are bytes, and the typed number keeps its low 8 bits: 300 - 256 = 44 and
  // 258 - 256 = 2. A period whose low byte is 0, such as 256 or "0", is refused and the old 1
  // stays. An empty threshold or "x" leaves 10, and the offset ends at 0 for "-1".
  const Case cases[] = {
      {"typed values", {"25", "100", "3"}, ControlOk, 25, 100, 3},
      {"untouched", {}, ControlOk, 10, 0, 1},
      {"low 8 bits of the threshold", {"300", "", ""}, ControlOk, 44, 0, 1},
      {"a period whose low 8 bits are 0 is not taken", {"", "4", "256"}, ControlOk, 10, 4, 1},
      {"period 257 is 1", {"", "", "258"}, ControlOk, 10, 0, 2},
      {"text is no number", {"x", "-1", "0"}, ControlOk, 10, 0, 1},
      {"cancel", {"99", "9", "9"}, ControlCancel, 10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_Smart_Deinterlace filter;
    // Configure must answer true for OK and false for Cancel, so one comparison covers both
    // endings.
    EXPECT_EQ(TypeAndPress(filter, edits, c.typed, c.button), c.button == ControlOk);
    EXPECT_EQ(filter.settings.threshold, c.threshold);
    EXPECT_EQ(filter.settings.offset, c.offset);
    EXPECT_EQ(filter.settings.period, c.period);
  }
}

// The mode buttons and the map-filtering box change no setting.
TEST(SmartDeinterlaceDialog, ShowsTheSettingsAndLeavesItsUnboundControlsUnbound) {
  TOVRA_Smart_Deinterlace filter;
  // Differs from the defaults in threshold, offset and period. 4000000000 is above the signed
  // 32-bit maximum of 2147483647, so the offset has to be shown and read back as unsigned.
  filter.settings = Smart{7, 4000000000u, 5, 9, true};
  const Smart before = filter.settings;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  std::vector<std::string> shown;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.Caption(), "TOVRA - Smart Deinterlace");
    for (int id :
         {SmartDeinterlaceThresholdEdit, SmartDeinterlaceOffsetEdit, SmartDeinterlacePeriodEdit})
      shown.push_back(dialog.Text(id));
    // Both clicks come before OK, so if either control were tied to a setting, the comparison
    // after the dialog would show it.
    dialog.Click(SmartDeinterlaceTrilinearButton);
    dialog.Click(SmartDeinterlaceNoMapFilteringBox);
    dialog.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(filter.Configure(desktop.Handle()));
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "4000000000", "5"}));
  // Compares the whole struct, so the fields set to 9 and true, which have no edit among the three
  // read above, are covered as well.
  EXPECT_EQ(std::memcmp(&filter.settings, &before, sizeof before), 0);
}

// Each case opens a fresh filter, checks the defaults on screen, applies its edits and optional
// sharpen click, then ends the dialog with its own button.
TEST(DeinterlaceIIDialog, ReadsSharpenOffsetAndPeriodOnOkAndRestoresOnCancel) {
  const int edits[3] = {DeinterlaceIIOffsetEdit, DeinterlaceIIPeriodEdit, DeinterlaceIIOffsetEdit};
  struct Case {
    const char* what;
    Typed typed;
    bool clickSharpen;
    int button;
    Advanced expected;
  };
  // The period keeps its low 8 bits: 259 - 256 = 3. 512 is twice 256, so its low byte is 0 and the
  // old period 1 stays. The cancel case also changes both edits and clicks the box, so there is
  // something to undo.
  const Case cases[] = {
      {"typed values and sharpen", {"12", "4", std::nullopt}, true, ControlOk, {true, 12, 4}},
      {"untouched", {}, false, ControlOk, {false, 0, 1}},
      {"period with low 8 bits 0 is not taken",
       {"", "512", std::nullopt},
       false,
       ControlOk,
       {false, 0, 1}},
      {"period keeps its low 8 bits", {"", "259", std::nullopt}, false, ControlOk, {false, 0, 3}},
      {"cancel", {"5", "5", std::nullopt}, true, ControlCancel, {false, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_DeinterlaceII filter;
    FilterActivation activation = ActivationWith(nullptr);
    filter.activation = &activation;
    std::vector<std::string> shown;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Caption(), "TOVRA - Deinterlace Advanced");
      EXPECT_FALSE(dialog.IsChecked(DeinterlaceIISharpenBox));
      // Read before anything is typed, so it holds what the dialog itself put into the edits. It
      // is compared after Configure with the default offset 0 and period 1.
      shown = {dialog.Text(edits[0]), dialog.Text(edits[1])};
      if (c.typed.first) dialog.Type(edits[0], *c.typed.first);
      if (c.typed.second) dialog.Type(edits[1], *c.typed.second);
      // The box was just seen to be clear, so one click sets it.
      if (c.clickSharpen) dialog.Click(DeinterlaceIISharpenBox);
      dialog.Click(c.button);
    });
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), c.button == ControlOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(filter.settings.sharpen, c.expected.sharpen);
    EXPECT_EQ(filter.settings.offset, c.expected.offset);
    EXPECT_EQ(filter.settings.period, c.expected.period);
  }
}

TEST(FieldShiftDialog, ModesRedrawThePreviewAndOkReadsTheCheckedMode) {
  TOVRA_Field_Shift filter;
  // Mode 3 has to open with the bottom-top button checked. Starting away from the default 1 shows
  // that the button follows the setting.
  filter.settings.shiftMode = 3;
  RecordingPreview preview;
  std::vector<uint8_t> modesAtRefresh;
  // Copies the mode at the moment of each refresh, which shows that the setting is written before
  // the preview redraws.
  preview.onRefresh = [&] { modesAtRefresh.push_back(filter.settings.shiftMode); };
  FilterActivation activation = ActivationWith(&preview);
  filter.activation = &activation;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.Caption(), "TOVRA - Field Shift Filter");
    EXPECT_TRUE(dialog.IsChecked(FieldShiftBottomTopButton));
    EXPECT_FALSE(dialog.IsEnabled(FieldShiftFileNameEdit));
    EXPECT_FALSE(dialog.IsEnabled(FieldShiftBrowseButton));
    EXPECT_TRUE(dialog.IsEnabled(FieldShiftPreviewButton));
    dialog.Click(FieldShiftPreviewButton);
    dialog.Click(FieldShiftTopBottomButton);
    dialog.Click(FieldShiftBottomBottomButton);
    dialog.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(filter.Configure(desktop.Handle()));
  EXPECT_EQ(filter.settings.shiftMode, 2);
  // Top-bottom is mode 4 and bottom-bottom mode 2. There are just two entries, so opening the
  // dialog and switching the preview on cause no refresh of their own.
  EXPECT_EQ(modesAtRefresh, (std::vector<uint8_t>{4, 2}));
  EXPECT_FALSE(filter.settings.fileMode);
  // Counts the Toggle calls among the recorded ones, each match adding 1. This test leaves the
  // full call order open and fixes just the single toggle and the last call.
  int toggles = 0;
  for (const RecordingPreview::Call& call : preview.calls)
    toggles += call.kind == RecordingPreview::Toggle;
  EXPECT_EQ(toggles, 1);
  // Closing the dialog has to end with a Bind to nullptr, so that the preview no longer holds a
  // button that is gone.
  EXPECT_EQ(preview.calls.back(), (RecordingPreview::Call{RecordingPreview::Bind, nullptr}));
}

// Runs the same script once with OK and once with Cancel, so both endings start from an identical
// dialog state.
TEST(FieldShiftDialog, FileModeTakesThePathAndCancelRestoresEverything) {
  for (int button : {ControlOk, ControlCancel}) {
    TOVRA_Field_Shift filter;
    FilterActivation activation = ActivationWith(nullptr);
    filter.activation = &activation;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_FALSE(dialog.IsEnabled(FieldShiftPreviewButton));  // no preview to bind
      // Typed while file mode is still off. Neither ending depends on this text: after OK the
      // picked path is stored, and after Cancel the name is empty again.
      dialog.Type(FieldShiftFileNameEdit, "ranges.txt");
      dialog.Click(FieldShiftFileModeBox);
      EXPECT_TRUE(dialog.IsEnabled(FieldShiftFileNameEdit));
      EXPECT_TRUE(dialog.IsEnabled(FieldShiftBrowseButton));
      // File mode greys the shift buttons as it enables the edit and the browse button.
      EXPECT_FALSE(dialog.IsEnabled(FieldShiftTopTopButton));
      EXPECT_FALSE(dialog.IsEnabled(FieldShiftTopBottomButton));
      dialog.Click(FieldShiftBrowseButton);  // the user picks a file
      dialog.Click(button);
    });
    // Has to be queued before Configure, because the browse click takes its answer while the
    // dialog is running.
    user.fileAnswers.push_back(std::string("C:\\clips\\shift.txt"));
    HeadlessDesktop desktop(user);
    EXPECT_EQ(filter.Configure(desktop.Handle()), button == ControlOk);
    ASSERT_EQ(user.requests.size(), 1u);
    EXPECT_EQ(user.requests[0].title, "Select File");
    if (button == ControlOk) {
      EXPECT_TRUE(filter.settings.fileMode);
      EXPECT_STREQ(filter.settings.fileName, "C:\\clips\\shift.txt");
    } else {
      EXPECT_FALSE(filter.settings.fileMode);
      EXPECT_STREQ(filter.settings.fileName, "");
    }
    // Mode 1 is the starting value, and choosing a file must not disturb it under either button.
    EXPECT_EQ(filter.settings.shiftMode, 1);
  }
}

}  // namespace
