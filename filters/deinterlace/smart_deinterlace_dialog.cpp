// Dialog 801: threshold, offset and period. The "Deinterlace mode" buttons and the "Disable
// motion map filtering" box are shown but bound to no setting.
#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/smart_deinterlace.h"
#include "filters/deinterlace/smart_deinterlace_controls.h"

class TOVRA_Smart_DeinterlaceDialog final : public FilterDialog<TOVRA_Smart_Deinterlace::Settings> {
 public:
  TOVRA_Smart_DeinterlaceDialog(TOVRA_Smart_Deinterlace::Settings& edited,
                                const FilterActivation* activation)
      : FilterDialog(SmartDeinterlaceTemplate, edited, activation) {}

 private:
  void ShowSettings() override {
    ShowUnsigned(SmartDeinterlaceThresholdEdit, settings->threshold);
    ShowUnsigned(SmartDeinterlaceOffsetEdit, settings->offset);
    ShowUnsigned(SmartDeinterlacePeriodEdit, settings->period);
  }
  void ReadControls() override {
    ReadUnsignedInto(SmartDeinterlaceThresholdEdit, settings->threshold);
    ReadUnsignedInto(SmartDeinterlaceOffsetEdit, settings->offset);
    // A period whose low 8 bits are 0 would treat no frame: it is not taken.
    if (const auto period = ReadUnsigned(SmartDeinterlacePeriodEdit);
        period && (*period & 0xFF) != 0)
      settings->period = static_cast<uint8_t>(*period);
  }
};

bool TOVRA_Smart_Deinterlace::Configure(WindowHandle parent) {
  return TOVRA_Smart_DeinterlaceDialog(settings, activation).Run(parent);
}
