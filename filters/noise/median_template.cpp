// Dialog 601 (Median): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

// Colour row i (0 to 2) uses 6000 + 2i for its size, 6001 + 2i for its threshold, 6011 + i for
// Disable and 6014 + i for its label, and sits 18 units below the row before.
constexpr ControlTemplate kControls[] = {
    Text("Filter Size", 60, 7, 40),
    Text("Threshold", 106, 7, 40),
    Label(6014, "Red / Y", 7, 21, 50),
    Digits(6000, 60, 19),
    Digits(6001, 106, 19),
    Check(6011, "Disable", 152, 21, 40),
    Label(6015, "Green / Cb", 7, 39, 50),
    Digits(6002, 60, 37),
    Digits(6003, 106, 37),
    Check(6012, "Disable", 152, 39, 40),
    Label(6016, "Blue / Cr", 7, 57, 50),
    Digits(6004, 60, 55),
    Digits(6005, 106, 55),
    Check(6013, "Disable", 152, 57, 40),
    Frame("Filter mode", 7, 75, 185, 28),
    FirstRadio(6007, "Square", 14, 87, 50),
    Radio(6008, "Horizontal", 70, 87, 55),
    Radio(6009, "Vertical", 130, 87, 50),
    Check(6006, "Setting/Test mode", 7, 108, 90),
    Check(6010, "Interlace mode", 100, 108, 90),
    Ok(203, 7),
    Cancel(203, 25),
    PreviewButton(6017, 203, 106),
};

}  // namespace

// A const object at namespace scope has internal linkage by default; `extern` makes the template
// visible to other source files.
extern const DialogTemplate medianDialogTemplate{601, "TOVRA - Median Filter", 260, 128, kControls};
