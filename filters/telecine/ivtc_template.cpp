// Dialog 301 (IVTC): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

// Lays out the filter's settings dialog as a constant table that the exported template at the end
// ties to dialog number 301. Each FirstRadio opens a group that the following Radio belongs to, so
// the two must stay adjacent and in order. The ids do not follow the table order: 3023 stands
// between 3002 and 3003.
constexpr ControlTemplate kControls[] = {
    Frame("Output mode", 7, 7, 150, 40),
    FirstRadio(3000, "Progressive", 14, 19, 130),
    Radio(3001, "Stable telecine (Offset 2)", 14, 32, 130),
    Check(3002, "Output filtering", 7, 52, 80),
    Check(3023, "Y Only", 95, 52, 60),
    Text("Telecine", 7, 70, 84),
    Edit(3003, 95, 68, 40),
    Text("Output filter", 7, 88, 84),
    Edit(3005, 95, 86, 40),
    Text("Deinterlace", 7, 106, 84),
    Edit(3014, 95, 104, 40),
    Text("Lines removed (field)", 7, 124, 84),
    Edit(3006, 95, 122, 40),
    Frame("Deinterlace mode", 7, 142, 150, 28),
    FirstRadio(3010, "Smart", 14, 154, 60),
    Radio(3011, "Standard", 80, 154, 60),
    Frame("Interpolation", 7, 174, 150, 28),
    FirstRadio(3018, "Bilinear", 14, 186, 60),
    Radio(3019, "Trilinear", 80, 186, 60),
    Check(3007, "Invert polarity", 165, 7, 120),
    Check(3008, "Stable sequence mode", 165, 21, 120),
    Check(3009, "Disable deinterlace", 165, 35, 120),
    Check(3013, "Blend anime mode", 165, 49, 120),
    Check(3015, "Disable zero mode", 165, 63, 120),
    Check(3016, "Disable motion map filtering", 165, 77, 120),
    Check(3017, "Manual Mode", 165, 95, 90),
    Edit(3021, 165, 109, 100),
    Button(3022, "Browse", 269, 109, 44),
    Ok(209, 188),
    Cancel(263, 188),
};

}  // namespace

// A const object at namespace scope is private to its source file by default in C++; `extern`
// makes this one linkable from others.
extern const DialogTemplate ivtcDialogTemplate{301, "TOVRA - IVTC Filter", 320, 210, kControls};
