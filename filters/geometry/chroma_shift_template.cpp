// Dialog 551 (Chroma Shift): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/geometry/chroma_shift_controls.h"

namespace {

using namespace template_controls;

// The Cr column repeats the Cb column 108 units further right, so a control moved in one needs the
// same move in the other. Each Left button directly precedes its Right button, keeping the two
// directions of a plane together.
constexpr ControlTemplate kControls[] = {
    Check(CbEnableBox, "Enable Cb Shift", 7, 7, 100),
    Label(CbPixelsLabel, "Pixels", 14, 23, 30),
    Edit(CbShiftEdit, 46, 21, 40),
    Group(CbShiftGroup, "Shift", 7, 39, 100, 28),
    FirstRadio(CbLeftButton, "Left", 14, 51, 40),
    Radio(CbRightButton, "Right", 58, 51, 40),
    Check(CrEnableBox, "Enable Cr Shift", 115, 7, 100),
    Label(CrPixelsLabel, "Pixels", 122, 23, 30),
    Edit(CrShiftEdit, 154, 21, 40),
    Group(CrShiftGroup, "Shift", 115, 39, 100, 28),
    FirstRadio(CrLeftButton, "Left", 122, 51, 40),
    Radio(CrRightButton, "Right", 166, 51, 40),
    PreviewButton(ChromaShiftPreviewButton, 7, 80, 60),
    Ok(111, 80),
    Cancel(165, 80),
};

}  // namespace

// A const object at namespace scope is local to its file by default; extern lets other files link
// to it.
extern const DialogTemplate chromaShiftDialogTemplate{ChromaShiftTemplate, "TOVRA - Chroma Shift",
                                                      222, 101, kControls};
