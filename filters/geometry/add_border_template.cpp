// Dialog 651 (Add Border): its controls, as the headless dialogs build them and the resource
// script declares them.
#include "dialogs/template_controls.h"
#include "filters/geometry/add_border_controls.h"

namespace {

using namespace template_controls;

// Each label sits 2 units below the top of its edit, and rows are 18 apart. The identifiers don't
// follow this order (Right is 6052, Bottom 6054), so pair them by name.
constexpr ControlTemplate kControls[] = {
    Frame("Border size", 7, 7, 110, 85),
    Text("Top", 14, 21, 36),
    Edit(AddBorderTopEdit, 54, 19, 40),
    Text("Bottom", 14, 39, 36),
    Edit(AddBorderBottomEdit, 54, 37, 40),
    Text("Left", 14, 57, 36),
    Edit(AddBorderLeftEdit, 54, 55, 40),
    Text("Right", 14, 75, 36),
    Edit(AddBorderRightEdit, 54, 73, 40),
    Frame("Border colour", 123, 7, 110, 67),
    Text("Red", 130, 21, 36),
    Edit(AddBorderRedEdit, 170, 19, 40),
    Text("Green", 130, 39, 36),
    Edit(AddBorderGreenEdit, 170, 37, 40),
    Text("Blue", 130, 57, 36),
    Edit(AddBorderBlueEdit, 170, 55, 40),
    Ok(129, 78),
    Cancel(183, 78),
};

}  // namespace

// The size leaves a margin of 7 past the frames: 123 + 110 + 7 = 240 and 7 + 85 + 7 = 99.
extern const DialogTemplate addBorderDialogTemplate{AddBorderTemplate, "TOVRA - Add Border", 240,
                                                    99, kControls};
