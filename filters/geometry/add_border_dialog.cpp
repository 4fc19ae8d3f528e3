#include "dialogs/filter_dialog.h"
#include "filters/geometry/add_border.h"
#include "filters/geometry/add_border_controls.h"

// Dialog 651: the four border sizes and the colour, read on OK; colours keep their low 8 bits.
class TOVRA_AddBorderDialog final : public FilterDialog<TOVRA_AddBorder::Settings> {
 public:
  TOVRA_AddBorderDialog(TOVRA_AddBorder::Settings& edited, const FilterActivation* activation)
      : FilterDialog(AddBorderTemplate, edited, activation) {}

 private:
  void ShowSettings() override {
    ShowSigned(AddBorderTopEdit, settings->top);
    ShowSigned(AddBorderBottomEdit, settings->bottom);
    ShowSigned(AddBorderLeftEdit, settings->left);
    ShowSigned(AddBorderRightEdit, settings->right);
    ShowUnsigned(AddBorderRedEdit, settings->red);
    ShowUnsigned(AddBorderGreenEdit, settings->green);
    ShowUnsigned(AddBorderBlueEdit, settings->blue);
  }
  void ReadControls() override {
    ReadUnsignedInto(AddBorderTopEdit, settings->top);
    ReadUnsignedInto(AddBorderBottomEdit, settings->bottom);
    ReadUnsignedInto(AddBorderLeftEdit, settings->left);
    ReadUnsignedInto(AddBorderRightEdit, settings->right);
    ReadUnsignedInto(AddBorderRedEdit, settings->red);
    ReadUnsignedInto(AddBorderGreenEdit, settings->green);
    ReadUnsignedInto(AddBorderBlueEdit, settings->blue);
  }
};

bool TOVRA_AddBorder::Configure(WindowHandle parent) {
  return TOVRA_AddBorderDialog(settings, activation).Run(parent);
}
