// Dialog 101: the four adjustments as signed numbers and the two check boxes. Every change of
// an adjustment or of black and white rebuilds the tables at once, so the preview shows it.
#include <algorithm>
#include <cstdint>

#include "dialogs/filter_dialog.h"
#include "filters/colour/saturation.h"

namespace {

enum Control : int {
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

}  // namespace

class TOVRA_SaturationDialog final : public FilterDialog<TOVRA_Saturation::Settings> {
 public:
  explicit TOVRA_SaturationDialog(TOVRA_Saturation& filter)
      : FilterDialog(101, filter.settings, filter.activation, PreviewButton), filter_(filter) {}

 private:
  void ShowSettings() override {
    ShowSigned(SaturationEdit, settings->saturation);
    ShowSigned(HueEdit, settings->hue);
    ShowSigned(BrightnessEdit, settings->brightness);
    ShowSigned(ContrastEdit, settings->contrast);
    Check(BlackAndWhiteBox, settings->blackAndWhite);
    Check(FullRangeBox, settings->fullRange);
    EnableColourControls();
  }

  void ReadControls() override {
    ReadClamped(SaturationEdit, settings->saturation, -100, INT32_MAX);
    ReadClamped(HueEdit, settings->hue, -360, 360);
    ReadClamped(BrightnessEdit, settings->brightness, -255, 255);
    ReadClamped(ContrastEdit, settings->contrast, -100, INT32_MAX);
    settings->blackAndWhite = Checked(BlackAndWhiteBox);
    settings->fullRange = Checked(FullRangeBox);
  }

  bool OnCommand(int controlId) override {
    switch (controlId) {
      case BlackAndWhiteBox:
        EnableColourControls();
        [[fallthrough]];
      case SaturationEdit:
      case HueEdit:
      case BrightnessEdit:
      case ContrastEdit:
        ReadControls();
        filter_.RebuildTables();
        RefreshFrame();
        return true;
      default:
        return false;
    }
  }

  // Black and white ignores saturation and hue, so their edits and labels are greyed.
  void EnableColourControls() const {
    Enable({SaturationEdit, SaturationLabel, HueEdit, HueLabel}, !Checked(BlackAndWhiteBox));
  }

  // A number is limited to its range, then keeps its low 16 bits; no number: unchanged.
  void ReadClamped(int controlId, int16_t& setting, int32_t low, int32_t high) const {
    if (const auto value = ReadSigned(controlId))
      setting = static_cast<int16_t>(std::clamp(*value, low, high));
  }

  TOVRA_Saturation& filter_;
};

bool TOVRA_Saturation::Configure(WindowHandle parent) {
  const bool accepted = TOVRA_SaturationDialog(*this).Run(parent);
  // Cancel put the entry settings back; the tables follow them.
  RebuildTables();
  return accepted;
}
