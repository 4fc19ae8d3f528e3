// Dialog 451: the five stages, each with a switch that greys its own controls; the switches
// take effect at once, every other control is read on OK; "Default" shows the defaults.
#include "dialogs/filter_dialog.h"
#include "filters/noise/vhs_iii.h"
#include "filters/noise/vhs_iii_controls.h"

namespace {

using namespace vhs_iii_controls;
using Settings = TOVRA_VHS_III::Settings;

// Each pair ties a radio button to the number stored in the settings; showing and reading share
// the list, so the two directions cannot disagree.
constexpr std::initializer_list<RadioChoice> kLumaModes = {
    {LumaMode1, 1}, {LumaMode2, 2}, {LumaMode3, 3}};
constexpr std::initializer_list<RadioChoice> kChromaModes = {
    {ChromaMode1, 1}, {ChromaMode2, 2}, {ChromaMode3, 3}};
constexpr std::initializer_list<RadioChoice> kDirections = {{ShiftLeft, 1}, {ShiftRight, 2}};

}  // namespace

class TOVRA_VHS_IIIDialog final : public FilterDialog<Settings> {
 public:
  TOVRA_VHS_IIIDialog(Settings& edited, const FilterActivation* activation)
      : FilterDialog(451, edited, activation) {}

 private:
  // Also runs after Default, so it has to set every control that mirrors a setting, not just those
  // that changed.
  void ShowSettings() override {
    const Settings& s = *settings;
    Check(LumaEnable, s.lumaEnable);
    ShowUnsigned(LumaLevel1, s.lumaLevel1);
    ShowUnsigned(LumaLevel2, s.lumaLevel2);
    ShowRadios(kLumaModes, s.lumaMode);
    Check(ChromaEnable, s.chromaEnable);
    ShowUnsigned(ChromaLevel1, s.chromaLevel1);
    ShowUnsigned(ChromaLevel2, s.chromaLevel2);
    ShowRadios(kChromaModes, s.chromaMode);
    Check(UvDtiEnable, s.uvDtiEnable);
    ShowUnsigned(UvDtiSize1, s.uvDtiSize1);
    ShowUnsigned(UvDtiSize2, s.uvDtiSize2);
    ShowUnsigned(UvDtiLevelMax, s.uvDtiLevelMax);
    ShowUnsigned(UvDtiLevelMin, s.uvDtiLevelMin);
    // The box is the inverse of the setting: checked means uvDtiFirst is false. ReadControls
    // inverts it again.
    Check(UvDtiNotFirst, !s.uvDtiFirst);
    Check(UvDtiTest, s.uvDtiTest);
    Check(YDtiEnable, s.yDtiEnable);
    ShowUnsigned(YDtiSize1, s.yDtiSize1);
    ShowUnsigned(YDtiSize2, s.yDtiSize2);
    ShowUnsigned(YDtiLevelMax, s.yDtiLevelMax);
    ShowUnsigned(YDtiLevelMin, s.yDtiLevelMin);
    Check(YDtiNotFirst, !s.yDtiFirst);
    Check(YDtiTest, s.yDtiTest);
    Check(ShiftEnable, s.shiftEnable);
    ShowUnsigned(ShiftSize, s.shiftSize);
    ShowRadios(kDirections, s.shiftDirection);
    // Must come last: the greying is worked out from the switch boxes, not from the settings.
    UpdateGreying();
  }

  // A size is taken only when its low byte is at least 2.
  void ReadSizeInto(int controlId, uint8_t& size) const {
    // The cast keeps just the low byte, so that byte is what gets tested: 258 is stored as 2,
    // while 256 (low byte 0) is refused and the old size stays.
    if (const auto value = ReadUnsigned(controlId); value && (*value & 0xFF) >= 2)
      size = static_cast<uint8_t>(*value);
  }

  // The five enable switches are absent here because OnCommand has already stored them.
  void ReadControls() override {
    Settings& s = *settings;
    ReadUnsignedInto(LumaLevel1, s.lumaLevel1);
    ReadUnsignedInto(LumaLevel2, s.lumaLevel2);
    ReadRadiosInto(kLumaModes, s.lumaMode);
    ReadUnsignedInto(ChromaLevel1, s.chromaLevel1);
    ReadUnsignedInto(ChromaLevel2, s.chromaLevel2);
    ReadRadiosInto(kChromaModes, s.chromaMode);
    ReadSizeInto(UvDtiSize1, s.uvDtiSize1);
    ReadSizeInto(UvDtiSize2, s.uvDtiSize2);
    ReadUnsignedInto(UvDtiLevelMax, s.uvDtiLevelMax);
    ReadUnsignedInto(UvDtiLevelMin, s.uvDtiLevelMin);
    s.uvDtiFirst = !Checked(UvDtiNotFirst);
    s.uvDtiTest = Checked(UvDtiTest);
    ReadSizeInto(YDtiSize1, s.yDtiSize1);
    ReadSizeInto(YDtiSize2, s.yDtiSize2);
    ReadUnsignedInto(YDtiLevelMax, s.yDtiLevelMax);
    ReadUnsignedInto(YDtiLevelMin, s.yDtiLevelMin);
    s.yDtiFirst = !Checked(YDtiNotFirst);
    s.yDtiTest = Checked(YDtiTest);
    ReadUnsignedInto(ShiftSize, s.shiftSize);
    ReadRadiosInto(kDirections, s.shiftDirection);
    // Keeps the order VhsDtiParams requires, size2 ≤ size1. It runs after both reads, since either
    // may have changed: sizes 4 and 8 become 4 and 4.
    if (s.uvDtiSize2 > s.uvDtiSize1) s.uvDtiSize2 = s.uvDtiSize1;
    if (s.yDtiSize2 > s.yDtiSize1) s.yDtiSize2 = s.yDtiSize1;
  }

  bool OnCommand(int controlId) override {
    Settings& s = *settings;
    // Paired by index with boxes below; a new switch must take the same position in both arrays.
    bool* const switches[] = {&s.lumaEnable, &s.chromaEnable, &s.uvDtiEnable, &s.yDtiEnable,
                              &s.shiftEnable};
    const int boxes[] = {LumaEnable, ChromaEnable, UvDtiEnable, YDtiEnable, ShiftEnable};
    for (int i = 0; i < 5; ++i) {
      if (controlId != boxes[i]) continue;
      *switches[i] = Checked(controlId);
      UpdateGreying();
      return true;
    }
    if (controlId == Default) {
      // Replaces the whole settings object at once, switches included, so all five stages end up
      // off; the redraw then discards edits not yet read.
      s = Settings{};
      ShowSettings();
      return true;
    }
    return false;
  }

  void UpdateGreying() {
    Enable({LumaLevel1, LumaLevel2, LumaLevel1Label, LumaLevel2Label, LumaModeGroup, LumaMode1,
            LumaMode2, LumaMode3},
           Checked(LumaEnable));
    Enable({ChromaLevel1, ChromaLevel2, ChromaLevel1Label, ChromaLevel2Label, ChromaModeGroup,
            ChromaMode1, ChromaMode2, ChromaMode3},
           Checked(ChromaEnable));
    const bool uv = Checked(UvDtiEnable);
    // Covers 4068 to 4076, including numbers without a name in the enum. The test box, 4080, is
    // handled separately because 4077 to 4079 belong to the shift.
    for (int id = UvDtiSize1; id <= UvDtiNotFirst; ++id) Enable(id, uv);
    Enable(UvDtiTest, uv);
    const bool y = Checked(YDtiEnable);
    // Here the test box is the end of the run, 4085 to 4094; the neighbours 4084 (shift group) and
    // 4095 (Default) must stay outside it.
    for (int id = YDtiSize1; id <= YDtiTest; ++id) Enable(id, y);
    Enable({ShiftSize, ShiftSizeLabel, ShiftGroup, ShiftLeft, ShiftRight}, Checked(ShiftEnable));
  }
};

// The dialog edits the filter's own settings member, not a copy made here.
bool TOVRA_VHS_III::Configure(WindowHandle parent) {
  return TOVRA_VHS_IIIDialog(settings, activation).Run(parent);
}
