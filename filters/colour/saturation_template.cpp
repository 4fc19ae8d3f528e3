// Dialog 101 (Sat/Hue/Bright/Contr): its controls, as the headless dialogs build them and the
// resource script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Label(1003, "Saturation (+/-)%", 7, 9, 80),
    Edit(1000, 92, 7, 40),
    Label(1008, "Hue (+/-) °", 7, 27, 80),
    Edit(1007, 92, 25, 40),
    Label(1004, "Brightness (+/-)", 7, 45, 80),
    Edit(1001, 92, 43, 40),
    Label(1009, "Contrast (+/-)%", 7, 63, 80),
    Edit(1002, 92, 61, 40),
    Check(1005, "Black && White Mode", 7, 81, 120),
    Check(1006, "Allow 0 to 255 range on YCbCr", 7, 95, 130),
    Ok(173, 7),
    Cancel(173, 25),
    PreviewButton(1010, 173, 91),
};

}  // namespace

extern const DialogTemplate saturationDialogTemplate{101, "Saturation\\Hue\\Brightness\\Contrast",
                                                     230, 112, kControls};
