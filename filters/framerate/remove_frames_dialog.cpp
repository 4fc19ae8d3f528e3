#include "dialogs/filter_dialog.h"
#include "filters/framerate/remove_frames.h"

namespace {
enum RemoveFramesControl : int { OffsetEdit = 7051, RemovedEdit = 7053, PeriodEdit = 7055 };
}  // namespace

// Dialog 751: three numbers, read on OK.
class TOVRA_RemoveFramesDialog final : public FilterDialog<TOVRA_RemoveFrames::Settings> {
 public:
  TOVRA_RemoveFramesDialog(TOVRA_RemoveFrames::Settings& edited, const FilterActivation* activation)
      : FilterDialog(kTemplate, edited, activation) {}

  static constexpr int kTemplate = 751;

 private:
  // Shown as signed so that a negative value given by a script reads as itself; typed text is
  // read as an unsigned number, so "-1" typed in leaves the setting alone.
  void ShowSettings() override {
    ShowSigned(OffsetEdit, settings->offset);
    ShowSigned(RemovedEdit, settings->removed);
    ShowSigned(PeriodEdit, settings->period);
  }
  void ReadControls() override {
    ReadUnsignedInto(OffsetEdit, settings->offset);
    ReadUnsignedInto(RemovedEdit, settings->removed);
    ReadUnsignedInto(PeriodEdit, settings->period);
  }
};

bool TOVRA_RemoveFrames::Configure(WindowHandle parent) {
  return TOVRA_RemoveFramesDialog(settings, activation).Run(parent);
}
