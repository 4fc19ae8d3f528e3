// Dialog 751: three numbers, read on OK. Shown as signed so that a negative value given by a
// script reads as itself; typed text is read as an unsigned number, so "-1" typed in leaves the
// setting alone.
#include "dialogs/table_dialog.h"
#include "filters/framerate/remove_frames.h"
#include "filters/framerate/remove_frames_controls.h"

namespace {

using Settings = TOVRA_RemoveFrames::Settings;

constexpr NumberField<Settings> kNumbers[] = {
    Number<&Settings::offset>(RemoveFramesOffsetEdit, Shown::Signed),
    Number<&Settings::removed>(RemoveFramesRemovedEdit, Shown::Signed),
    Number<&Settings::period>(RemoveFramesPeriodEdit, Shown::Signed),
};
constexpr FieldTable<Settings> kDialog{RemoveFramesTemplate, kNumbers};

}  // namespace

bool TOVRA_RemoveFrames::Configure(WindowHandle parent) {
  return RunTableDialog(kDialog, settings, activation, parent);
}
