// Dialog 701 (Deinterlace II): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Check(7000, "Sharpen", 7, 7, 60),
    Text("Offset", 7, 25, 44),
    Digits(7001, 55, 23),
    Text("1/Nth N :", 7, 43, 44),
    Digits(7002, 55, 41),
    Ok(123, 7),
    Cancel(123, 25),
};

}  // namespace

extern const DialogTemplate deinterlaceIIDialogTemplate{701, "TOVRA - Deinterlace Advanced", 180,
                                                        62, kControls};
