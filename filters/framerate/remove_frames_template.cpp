// Dialog 751 (Remove Frames): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/framerate/remove_frames_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Text("Offset", 7, 9, 60),
    Edit(RemoveFramesOffsetEdit, 70, 7, 40),
    Text("Frames removed", 7, 27, 60),
    Edit(RemoveFramesRemovedEdit, 70, 25, 40),
    Text("Frames period", 7, 45, 60),
    Edit(RemoveFramesPeriodEdit, 70, 43, 40),
    Ok(129, 7),
    Cancel(129, 25),
};

}  // namespace

extern const DialogTemplate removeFramesDialogTemplate{RemoveFramesTemplate,
                                                       "TOVRA - Remove Frames", 186, 64, kControls};
