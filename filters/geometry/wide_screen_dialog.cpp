#include "dialogs/filter_dialog.h"
#include "filters/geometry/wide_screen.h"

namespace {
enum WideScreenControl : int { TopSizeEdit = 2050, BottomSizeEdit = 2052 };
}  // namespace

// Dialog 251: the two band heights, read on OK; each keeps the low 16 bits of its number.
class TOVRA_WideScreenDialog final : public FilterDialog<TOVRA_WideScreen::Settings> {
 public:
  TOVRA_WideScreenDialog(TOVRA_WideScreen::Settings& edited, const FilterActivation* activation)
      : FilterDialog(kTemplate, edited, activation) {}

  static constexpr int kTemplate = 251;

 private:
  void ShowSettings() override {
    ShowUnsigned(TopSizeEdit, settings->topSize);
    ShowUnsigned(BottomSizeEdit, settings->bottomSize);
  }
  void ReadControls() override {
    ReadUnsignedInto(TopSizeEdit, settings->topSize);
    ReadUnsignedInto(BottomSizeEdit, settings->bottomSize);
  }
};

bool TOVRA_WideScreen::Configure(WindowHandle parent) {
  return TOVRA_WideScreenDialog(settings, activation).Run(parent);
}
