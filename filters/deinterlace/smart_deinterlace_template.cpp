// Dialog 801 (Smart Deinterlace): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Text("Threshold", 7, 9, 44),
    Digits(8000, 55, 7),
    Text("Offset", 7, 27, 44),
    Digits(8001, 55, 25),
    Text("1/Nth  N :", 7, 45, 44),
    Digits(8002, 55, 43),
    Frame("Deinterlace mode", 7, 62, 130, 28),
    FirstRadio(8003, "Bilinear", 14, 74, 50),
    Radio(8004, "Trilinear", 70, 74, 50),
    Check(8005, "Disable motion map filtering", 7, 96, 130),
    Ok(143, 7),
    Cancel(143, 25),
};

}  // namespace

extern const DialogTemplate smartDeinterlaceDialogTemplate{801, "TOVRA - Smart Deinterlace", 200,
                                                           113, kControls};
