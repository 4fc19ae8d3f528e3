// Dialog 101 driven as a user would: signed edits with their limits, black and white greying
// the colour edits, every change rebuilding the tables the preview shows, Cancel putting back
// the settings and their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "filters/colour/saturation.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

// The ids must equal those of the dialog's controls, since the scripted user finds each control by
// its number alone.
enum : int {
  SaturationEdit = 1000,
  BrightnessEdit = 1001,
  ContrastEdit = 1002,
  SaturationLabel = 1003,
  BlackAndWhiteBox = 1005,
  FullRangeBox = 1006,
  HueEdit = 1007,
  HueLabel = 1008,
  PreviewButton = 1010,
};

using Settings = TOVRA_Saturation::Settings;

TEST(SaturationDialog, EditsAreSignedAndLimited) {
  struct Case {
    const char* what;
    // An empty optional leaves the edit alone, while an empty string is typed into it, so the
    // "untouched" and "not numbers" rows take different routes to the same opening values.
    std::optional<std::string> saturation, hue, brightness, contrast;
    // Only the four numbers are compared with this. Contrast 1000 is kept as typed, and saturation
    // keeps the low 16 bits of 40000 as a signed value: 40000 - 65536 = -25536. Text that is not
    // wholly a number, such as "12a", leaves the old value instead of giving 12.
    Settings expected;
  };
  // The dialog opens on saturation 5, hue -7, brightness 9, contrast 11.
  const Case cases[] = {
      {"typed", "-40", "90", "-30", "250", {-40, 90, -30, 250}},
      {"untouched", {}, {}, {}, {}, {5, -7, 9, 11}},
      {"below the lower limits", "-101", "-361", "-256", "-500", {-100, -360, -255, -100}},
      {"above the upper limits", "40000", "361", "256", "1000", {-25536, 360, 255, 1000}},
      {"not numbers", "", "x", "+", "12a", {5, -7, 9, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOVRA_Saturation filter;
    filter.settings = {5, -7, 9, 11};
    FilterActivation activation = ActivationWith(nullptr);
    // The filter holds a pointer to this local, so it has to outlive the Configure call below.
    filter.activation = &activation;
    ScriptedUser user([&](HeadlessDialog& dialog) {
      EXPECT_EQ(dialog.Text(HueEdit), "-7");
      if (c.saturation) dialog.Type(SaturationEdit, *c.saturation);
      if (c.hue) dialog.Type(HueEdit, *c.hue);
      if (c.brightness) dialog.Type(BrightnessEdit, *c.brightness);
      if (c.contrast) dialog.Type(ContrastEdit, *c.contrast);
      // Clicked in each case, even the untouched one, so that fullRange must end true whatever was
      // typed.
      dialog.Click(FullRangeBox);
      dialog.PressOk();
    });
    HeadlessDesktop desktop(user);
    EXPECT_TRUE(filter.Configure(desktop.Handle()));
    EXPECT_EQ(filter.settings.saturation, c.expected.saturation);
    EXPECT_EQ(filter.settings.hue, c.expected.hue);
    EXPECT_EQ(filter.settings.brightness, c.expected.brightness);
    EXPECT_EQ(filter.settings.contrast, c.expected.contrast);
    EXPECT_TRUE(filter.settings.fullRange);
    EXPECT_FALSE(filter.settings.blackAndWhite);
  }
}

TEST(SaturationDialog, BlackAndWhiteGreysTheColourEdits) {
  TOVRA_Saturation filter;
  filter.settings.blackAndWhite = true;
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  std::vector<bool> enabled;
  ScriptedUser user([&](HeadlessDialog& dialog) {
    for (int id : {SaturationEdit, SaturationLabel, HueEdit, HueLabel, BrightnessEdit})
      enabled.push_back(dialog.IsEnabled(id));
    EXPECT_FALSE(dialog.IsEnabled(PreviewButton));  // no preview offered
    // The filter starts in black and white, so this click turns it off. The second reading is
    // taken before OK, which shows that the greying follows the box while the dialog is open.
    dialog.Click(BlackAndWhiteBox);
    for (int id : {SaturationEdit, SaturationLabel, HueEdit, HueLabel, BrightnessEdit})
      enabled.push_back(dialog.IsEnabled(id));
    dialog.PressOk();
  });
  HeadlessDesktop desktop(user);
  EXPECT_TRUE(filter.Configure(desktop.Handle()));
  // Five readings from before the click, then five from after it. Brightness stays enabled
  // throughout because it also acts on a black and white picture.
  EXPECT_EQ(enabled,
            (std::vector<bool>{false, false, false, false, true, true, true, true, true, true}));
  EXPECT_FALSE(filter.settings.blackAndWhite);
}

TEST(SaturationDialog, ChangesRefreshThePreviewWithNewTablesAndCancelRestores) {
  TOVRA_Saturation filter;
  filter.settings = {0, 0, 0, 0};
  // The settings were assigned directly, so the tables are built here to match them; this gives
  // the state that Cancel must return to.
  filter.RebuildTables();
  RecordingPreview preview;
  FilterActivation activation = ActivationWith(&preview);
  filter.activation = &activation;
  // What the preview would draw: luma 100 through the filter's tables at each refresh.
  std::vector<int> seen;
  // The table is read at the moment of the refresh, so a refresh sent before the rebuild would
  // record the old value.
  preview.onRefresh = [&] { seen.push_back(filter.Tables().luma[100]); };
  ScriptedUser user([&](HeadlessDialog& dialog) {
    dialog.Type(BrightnessEdit, "40");
    dialog.Type(ContrastEdit, "100");
    dialog.Click(BlackAndWhiteBox);
    dialog.Click(FullRangeBox);  // read with the next change, no refresh of its own
    dialog.Click(PreviewButton);
    dialog.PressCancel();
  });
  HeadlessDesktop desktop(user);
  EXPECT_FALSE(filter.Configure(desktop.Handle()));
  // Brightness gives 100 + 40 = 140, then contrast +100 doubles that to 280, limited to 235. Black
  // and white leaves luma at 235. A fourth entry would mean that the full range click or the
  // preview button had caused a refresh.
  EXPECT_EQ(seen, (std::vector<int>{140, 235, 235}));
  // Luma 100 maps to itself again only if Cancel rebuilt the tables as well as restoring the
  // settings.
  EXPECT_EQ(filter.Tables().luma[100], 100);
  EXPECT_EQ(filter.settings.brightness, 0);
  EXPECT_EQ(filter.settings.contrast, 0);
  EXPECT_FALSE(filter.settings.blackAndWhite);
  EXPECT_FALSE(filter.settings.fullRange);
  const size_t toggles = std::count_if(
      preview.calls.begin(), preview.calls.end(),
      [](const RecordingPreview::Call& c) { return c.kind == RecordingPreview::Toggle; });
  EXPECT_EQ(toggles, 1u);
}

}  // namespace
