// Dialog 351 (Auto YUY2): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Group(3061, "Output format", 7, 7, 110, 54),
    FirstRadio(3051, "YUY2", 14, 19, 90),
    Radio(3052, "UYVY", 14, 32, 90),
    Radio(3053, "Planar 4:2:2", 14, 45, 90),
    Group(3060, "Convert mode", 123, 7, 110, 67),
    FirstRadio(3054, "Progressive", 130, 19, 90),
    Radio(3055, "Interlaced", 130, 32, 90),
    Radio(3056, "Automatic", 130, 45, 90),
    Radio(3057, "Test", 130, 58, 90),
    Label(3059, "Threshold", 7, 70, 40),
    Edit(3058, 50, 68, 40),
    PreviewButton(3062, 7, 90, 60),
    Ok(129, 90),
    Cancel(183, 90),
};

}  // namespace

extern const DialogTemplate autoYuy2DialogTemplate{351, "TOVRA - AutoYUY2", 240, 111, kControls};
