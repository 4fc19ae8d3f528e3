// Dialog 251 (Wide Screen): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/geometry/wide_screen_controls.h"

namespace {

using namespace template_controls;

constexpr ControlTemplate kControls[] = {
    Text("Top size", 7, 9, 50),
    Edit(WideScreenTopSizeEdit, 60, 7, 40),
    Text("Bottom size", 7, 27, 50),
    Edit(WideScreenBottomSizeEdit, 60, 25, 40),
    Ok(119, 7),
    Cancel(119, 25),
};

}  // namespace

extern const DialogTemplate wideScreenDialogTemplate{
    WideScreenTemplate, "TOVRA - Wide Screen Filter", 176, 46, kControls};
