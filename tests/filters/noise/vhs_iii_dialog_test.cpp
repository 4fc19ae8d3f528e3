// Dialog 451 (VHS III) driven like a user: the stage switches grey their controls at once, the
// other controls are read on OK (sizes below 2 refused, Size 2 lowered to Size 1), "Default"
// and Cancel.
#include <gtest/gtest.h>

#include "filters/noise/vhs_iii.h"
#include "filters/noise/vhs_iii_controls.h"
#include "tests/dialogs/dialog_test_support.h"

namespace {

using namespace vhs_iii_controls;

// Opens the dialog with the scripted user and returns its verdict, true for OK and false for
// Cancel. The filter keeps a pointer to the local activation, so it has to be renewed for each
// call, as happens here.
bool Configure(TOVRA_VHS_III& filter, ScriptedUser& user) {
  FilterActivation activation = ActivationWith(nullptr);
  filter.activation = &activation;
  HeadlessDesktop desktop(user);
  return filter.Configure(desktop.Handle());
}

TEST(VhsIIIDialog, SwitchesGreyTheirStagesAtOnce) {
  TOVRA_VHS_III filter;
  ScriptedUser user([&](HeadlessDialog& d) {
    EXPECT_EQ(d.Caption(), "TOVRA - VHS III Filter");
    struct Stage {
      // The box is the switch, the list holds a sample of the controls it governs, and the member
      // pointer names the flag it sets, so one loop can check five stages.
      int box;
      std::initializer_list<int> greyed;
      bool TOVRA_VHS_III::Settings::*flag;
    };
    const Stage stages[] = {
        {LumaEnable,
         {LumaLevel1, LumaLevel2Label, LumaModeGroup, LumaMode3},
         &TOVRA_VHS_III::Settings::lumaEnable},
        {ChromaEnable,
         {ChromaLevel2, ChromaLevel1Label, ChromaMode1},
         &TOVRA_VHS_III::Settings::chromaEnable},
        {UvDtiEnable,
         {UvDtiSize1, UvDtiLevelMin, UvDtiNotFirst, UvDtiTest},
         &TOVRA_VHS_III::Settings::uvDtiEnable},
        {YDtiEnable,
         {YDtiSize2, YDtiLevelMax, YDtiNotFirst, YDtiTest},
         &TOVRA_VHS_III::Settings::yDtiEnable},
        {ShiftEnable,
         {ShiftSize, ShiftSizeLabel, ShiftGroup, ShiftRight},
         &TOVRA_VHS_III::Settings::shiftEnable},
    };
    for (const Stage& s : stages) {
      // The stages are off by default, so their controls must start disabled; clicking the switch
      // has to enable them.
      for (int id : s.greyed) EXPECT_FALSE(d.IsEnabled(id)) << id;
      d.Click(s.box);
      // This reads the filter while the dialog is still open, which is what separates the switches
      // from the controls that wait for OK.
      EXPECT_TRUE(filter.settings.*s.flag) << "stored at once: " << s.box;
      for (int id : s.greyed) EXPECT_TRUE(d.IsEnabled(id)) << id;
    }
    EXPECT_TRUE(d.IsEnabled(ShiftLeft));
    EXPECT_TRUE(d.IsEnabled(Default));
    d.PressOk();
  });
  EXPECT_TRUE(Configure(filter, user));
}

TEST(VhsIIIDialog, ReadsOnOkRefusesSmallSizesAndKeepsSize2WithinSize1) {
  TOVRA_VHS_III filter;
  ScriptedUser user([&](HeadlessDialog& d) {
    EXPECT_EQ(d.Text(ChromaLevel1), "14");
    EXPECT_TRUE(d.IsChecked(ChromaMode2));
    EXPECT_TRUE(d.IsChecked(UvDtiNotFirst));
    // The stages are switched on first because the controls typed into below are greyed until
    // then. Chroma stays off, as nothing is entered there.
    for (int box : {LumaEnable, UvDtiEnable, YDtiEnable, ShiftEnable}) d.Click(box);
    d.Type(LumaLevel1, "65539");  // low 16 bits: 3
    d.Type(LumaLevel2, "x");      // not a number: unchanged
    d.Click(LumaMode3);
    d.Type(UvDtiSize1, "4");
    d.Type(UvDtiSize2, "6");   // larger than Size 1: lowered to 4
    d.Type(YDtiSize1, "1");    // below 2: unchanged
    // 256 is refused because its low byte, 0, is below 2. The test on the size therefore has to
    // come after the cut to 8 bits.
    d.Type(YDtiSize2, "256");  // low byte 0: unchanged
    d.Type(ShiftSize, "263");  // low 8 bits: 7
    d.Click(ShiftRight);
    // The box is worded the other way round from the flag: it starts checked, and clearing it must
    // set uvDtiFirst.
    d.Click(UvDtiNotFirst);
    d.Click(YDtiTest);
    EXPECT_EQ(filter.settings.lumaLevel1, 5) << "read on OK only";
    d.PressOk();
  });
  EXPECT_TRUE(Configure(filter, user));
  const TOVRA_VHS_III::Settings& s = filter.settings;
  EXPECT_EQ(s.lumaLevel1, 3);
  EXPECT_EQ(s.lumaLevel2, 8);
  EXPECT_EQ(s.lumaMode, 3);
  EXPECT_EQ(s.uvDtiSize1, 4);
  EXPECT_EQ(s.uvDtiSize2, 4);
  // Both refused sizes keep their defaults, 5 and 3, which also satisfy the rule that Size 2 may
  // not exceed Size 1.
  EXPECT_EQ(s.yDtiSize1, 5);
  EXPECT_EQ(s.yDtiSize2, 3);
  EXPECT_EQ(s.shiftSize, 7);
  EXPECT_EQ(s.shiftDirection, 2);
  EXPECT_TRUE(s.uvDtiFirst);
  EXPECT_TRUE(s.yDtiTest);
}

TEST(VhsIIIDialog, DefaultShowsTheDefaultsAndCancelRestores) {
  TOVRA_VHS_III filter;
  // Values that differ from the defaults make it visible whether Cancel restores these or leaves
  // what "Default" has shown.
  filter.settings.lumaEnable = filter.settings.shiftEnable = true;
  filter.settings.chromaMode = 3;
  filter.settings.yDtiLevelMax = 77;
  const TOVRA_VHS_III::Settings before = filter.settings;
  ScriptedUser cancel([&](HeadlessDialog& d) {
    d.Click(Default);
    EXPECT_FALSE(d.IsChecked(LumaEnable));
    // "Default" clears the switch, and the controls of its stage must grey along with it.
    EXPECT_FALSE(d.IsEnabled(LumaLevel1));
    EXPECT_TRUE(d.IsChecked(ChromaMode2));
    EXPECT_EQ(d.Text(YDtiLevelMax), "200");
    d.PressCancel();
  });
  EXPECT_FALSE(Configure(filter, cancel));
  EXPECT_TRUE(filter.settings.lumaEnable && filter.settings.shiftEnable);
  EXPECT_EQ(filter.settings.chromaMode, before.chromaMode);
  EXPECT_EQ(filter.settings.yDtiLevelMax, 77);
  // The same filter goes on with the restored, non-default settings, so the defaults found after
  // OK must come from the button.
  ScriptedUser ok([&](HeadlessDialog& d) {
    d.Click(Default);
    d.PressOk();
  });
  EXPECT_TRUE(Configure(filter, ok));
  // The six long numbers are packed settings: 327688 is 5 * 65536 + 8, the two luma levels, and
  // the last one, 84084481, holds 5, 3, 7 and 1 in its four bytes.
  char line[256];
  filter.WriteScriptLine(line, sizeof line);
  EXPECT_STREQ(line,
               "Config(0, 0, 0, 0, 0, 0, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, "
               "84084481)");
}

}  // namespace
