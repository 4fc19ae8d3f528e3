// Dialog 651: the four border sizes and the colour, read on OK; colours keep their low 8 bits.
// Sizes are shown as signed, so that a negative size given by a script reads as itself.
#include "dialogs/table_dialog.h"
#include "filters/geometry/add_border.h"
#include "filters/geometry/add_border_controls.h"

namespace {

using Settings = TOVRA_AddBorder::Settings;

constexpr NumberField<Settings> kNumbers[] = {
    Number<&Settings::top>(AddBorderTopEdit, Shown::Signed),
    Number<&Settings::bottom>(AddBorderBottomEdit, Shown::Signed),
    Number<&Settings::left>(AddBorderLeftEdit, Shown::Signed),
    Number<&Settings::right>(AddBorderRightEdit, Shown::Signed),
    Number<&Settings::red>(AddBorderRedEdit),
    Number<&Settings::green>(AddBorderGreenEdit),
    Number<&Settings::blue>(AddBorderBlueEdit),
};
constexpr FieldTable<Settings> kDialog{AddBorderTemplate, kNumbers};

}  // namespace

bool TOVRA_AddBorder::Configure(WindowHandle parent) {
  return RunTableDialog(kDialog, settings, activation, parent);
}
