// Dialog 701: sharpen, offset and period, read on OK. There is no preview button.
#include "dialogs/filter_dialog.h"
#include "filters/deinterlace/deinterlace_ii.h"
#include "filters/deinterlace/deinterlace_ii_controls.h"

class TOVRA_DeinterlaceIIDialog final : public FilterDialog<TOVRA_DeinterlaceII::Settings> {
 public:
  TOVRA_DeinterlaceIIDialog(TOVRA_DeinterlaceII::Settings& edited,
                            const FilterActivation* activation)
      : FilterDialog(DeinterlaceIITemplate, edited, activation) {}

 private:
  void ShowSettings() override {
    Check(DeinterlaceIISharpenBox, settings->sharpen);
    ShowUnsigned(DeinterlaceIIOffsetEdit, settings->offset);
    ShowUnsigned(DeinterlaceIIPeriodEdit, settings->period);
  }
  void ReadControls() override {
    settings->sharpen = Checked(DeinterlaceIISharpenBox);
    ReadUnsignedInto(DeinterlaceIIOffsetEdit, settings->offset);
    // A period whose low 8 bits are 0 would divide by zero: it is not taken.
    if (const auto period = ReadUnsigned(DeinterlaceIIPeriodEdit); period && (*period & 0xFF) != 0)
      settings->period = static_cast<uint8_t>(*period);
  }
};

bool TOVRA_DeinterlaceII::Configure(WindowHandle parent) {
  return TOVRA_DeinterlaceIIDialog(settings, activation).Run(parent);
}
