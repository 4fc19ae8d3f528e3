// Dialog 351 (Auto YUY2): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/geometry/auto_yuy2_controls.h"

namespace {

using namespace template_controls;

// Each set of buttons is a FirstRadio followed by its Radio entries, in the order of the dialog's
// choice tables. The buttons stand 13 units apart, so a group grows by 13 for each one: 54 high
// for three, 67 for four.
constexpr ControlTemplate kControls[] = {
    Group(AutoYuy2OutputFormatGroup, "Output format", 7, 7, 110, 54),
    FirstRadio(AutoYuy2Yuy2Button, "YUY2", 14, 19, 90),
    Radio(AutoYuy2UyvyButton, "UYVY", 14, 32, 90),
    Radio(AutoYuy2Planar422Button, "Planar 4:2:2", 14, 45, 90),
    Group(AutoYuy2ConvertModeGroup, "Convert mode", 123, 7, 110, 67),
    FirstRadio(AutoYuy2ProgressiveButton, "Progressive", 130, 19, 90),
    Radio(AutoYuy2InterlacedButton, "Interlaced", 130, 32, 90),
    Radio(AutoYuy2AutomaticButton, "Automatic", 130, 45, 90),
    Radio(AutoYuy2TestButton, "Test", 130, 58, 90),
    Label(AutoYuy2ThresholdLabel, "Threshold", 7, 70, 40),
    Edit(AutoYuy2ThresholdEdit, 50, 68, 40),
    PreviewButton(AutoYuy2PreviewButton, 7, 90, 60),
    Ok(129, 90),
    Cancel(183, 90),
};

}  // namespace

// A const object at namespace scope is local to its source file by default; extern lets other
// files link to it.
extern const DialogTemplate autoYuy2DialogTemplate{AutoYuy2Template, "TOVRA - AutoYUY2", 240, 111,
                                                   kControls};
