// Dialog 251: the two band heights, read on OK; each keeps the low 16 bits of its number.
#include "dialogs/table_dialog.h"
#include "filters/geometry/wide_screen.h"
#include "filters/geometry/wide_screen_controls.h"

namespace {

using Settings = TOVRA_WideScreen::Settings;

constexpr NumberField<Settings> kNumbers[] = {
    Number<&Settings::topSize>(WideScreenTopSizeEdit),
    Number<&Settings::bottomSize>(WideScreenBottomSizeEdit),
};
constexpr FieldTable<Settings> kDialog{WideScreenTemplate, kNumbers};

}  // namespace

bool TOVRA_WideScreen::Configure(WindowHandle parent) {
  return RunTableDialog(kDialog, settings, activation, parent);
}
