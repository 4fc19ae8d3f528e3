// Dialogs 901 (VHS I) and 151 (VHS II): the two levels and the filter mode, read on OK.
#include "dialogs/filter_dialog.h"
#include "filters/noise/vhs.h"
#include "filters/noise/vhs_ii.h"

namespace {

// The controls of one of the two dialogs, which differ only in their numbers.
struct VhsControls {
  int templateId;
  int level1Edit, level2Edit;
  std::initializer_list<RadioChoice> modes;  // the buttons "1", "2", "3"
};
// Button "1" has the highest number, 9004, so the mode can't be computed from the control number
// and the pairs spell it out. The named lists also keep the elements alive: an initializer_list
// doesn't own its array, and VhsControls holds a mere copy of the list.
constexpr std::initializer_list<RadioChoice> kVhsIModes = {{9004, 1}, {9002, 2}, {9003, 3}};
constexpr std::initializer_list<RadioChoice> kVhsIIModes = {{1054, 1}, {1052, 2}, {1053, 3}};
constexpr VhsControls kVhsIControls{901, 9000, 9001, kVhsIModes};
constexpr VhsControls kVhsIIControls{151, 1050, 1051, kVhsIIModes};

// One implementation for both dialogs; the settings type needs level1, level2 and mode. `this->`
// is required because the base class depends on the template parameter.
template <class Settings>
class VhsDialog : public FilterDialog<Settings> {
 protected:
  VhsDialog(const VhsControls& controls, Settings& edited, const FilterActivation* activation)
      : FilterDialog<Settings>(controls.templateId, edited, activation), controls_(controls) {}

 private:
  // Shows the same three fields that ReadControls reads back; a new setting needs a line in both.
  void ShowSettings() override {
    this->ShowUnsigned(controls_.level1Edit, this->settings->level1);
    this->ShowUnsigned(controls_.level2Edit, this->settings->level2);
    this->ShowRadios(Modes(), this->settings->mode);
  }
  void ReadControls() override {
    this->ReadUnsignedInto(controls_.level1Edit, this->settings->level1);
    this->ReadUnsignedInto(controls_.level2Edit, this->settings->level2);
    this->ReadRadiosInto(Modes(), this->settings->mode);
  }
  std::initializer_list<RadioChoice> Modes() const { return controls_.modes; }

  // A reference, so the table must outlive the dialog; both tables passed in are namespace-scope
  // constants.
  const VhsControls& controls_;
};

}  // namespace

class TOVRA_VHSDialog final : public VhsDialog<TOVRA_VHS::Settings> {
 public:
  TOVRA_VHSDialog(TOVRA_VHS::Settings& edited, const FilterActivation* activation)
      : VhsDialog(kVhsIControls, edited, activation) {}
};

class TOVRA_VHS_IIDialog final : public VhsDialog<TOVRA_VHS_II::Settings> {
 public:
  TOVRA_VHS_IIDialog(TOVRA_VHS_II::Settings& edited, const FilterActivation* activation)
      : VhsDialog(kVhsIIControls, edited, activation) {}
};

// The dialog is a temporary that lives until Run has returned, and Run's answer becomes
// Configure's.
bool TOVRA_VHS::Configure(WindowHandle parent) {
  return TOVRA_VHSDialog(settings, activation).Run(parent);
}

bool TOVRA_VHS_II::Configure(WindowHandle parent) {
  return TOVRA_VHS_IIDialog(settings, activation).Run(parent);
}
