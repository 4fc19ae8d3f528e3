// Dialog 901 (VHS I): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Text("Thresholds :", 7, 7, 60),
    Text("Level 1", 7, 23, 40),
    Digits(9000, 50, 21),
    Text("Level 2", 7, 41, 40),
    Digits(9001, 50, 39),
    Frame("Filter Mode", 7, 58, 100, 28),
    FirstRadio(9004, "1", 14, 70, 24),
    Radio(9002, "2", 44, 70, 24),
    Radio(9003, "3", 74, 70, 24),
    Ok(113, 7),
    Cancel(113, 25),
};

}  // namespace

extern const DialogTemplate vhsIDialogTemplate{901, "TOVRA - VHS I Filter", 170, 92, kControls};
