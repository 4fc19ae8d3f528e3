// Dialog 501 (Field Shift): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Frame("Shift Mode", 7, 7, 150, 66),
    FirstRadio(5000, "Top - Top", 14, 19, 130),
    Radio(5001, "Bottom - Bottom", 14, 32, 130),
    Radio(5002, "Bottom - Top", 14, 45, 130),
    Radio(5003, "Top - Bottom", 14, 58, 130),
    Check(5004, "File Mode", 7, 78, 60),
    Edit(5005, 7, 92, 160),
    Button(5006, "Browse", 171, 92, 52),
    Ok(173, 7),
    Cancel(173, 25),
    PreviewButton(5007, 173, 50),
};

}  // namespace

extern const DialogTemplate fieldShiftDialogTemplate{501, "TOVRA - Field Shift Filter", 230, 113,
                                                     kControls};
