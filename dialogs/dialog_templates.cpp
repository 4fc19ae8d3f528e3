/*
 * Gathers the dialog templates defined beside their filters into one table and looks things up in
 * it by number. A caller finds a dialog by its template id, then a control within it by control
 * id; both are linear searches that return null when nothing matches.
 */
#include "dialogs/dialog_templates.h"

#include <array>

// Each one is defined beside its filter (<filter>_template.cpp).
extern const DialogTemplate saturationDialogTemplate, vhsIIDialogTemplate,
    deinterlaceDialogTemplate, wideScreenDialogTemplate, ivtcDialogTemplate, autoYuy2DialogTemplate,
    ivtcManualDialogTemplate, vhsIIIDialogTemplate, fieldShiftDialogTemplate,
    chromaShiftDialogTemplate, medianDialogTemplate, addBorderDialogTemplate,
    deinterlaceIIDialogTemplate, removeFramesDialogTemplate, smartDeinterlaceDialogTemplate,
    vhsIDialogTemplate;

namespace {

// Holds addresses, not copies. The size must match the list: a missing entry would be a null
// pointer, which FindDialogTemplate dereferences.
constexpr std::array<const DialogTemplate*, 16> kTemplates = {
    &saturationDialogTemplate,    &vhsIIDialogTemplate,        &deinterlaceDialogTemplate,
    &wideScreenDialogTemplate,    &ivtcDialogTemplate,         &autoYuy2DialogTemplate,
    &ivtcManualDialogTemplate,    &vhsIIIDialogTemplate,       &fieldShiftDialogTemplate,
    &chromaShiftDialogTemplate,   &medianDialogTemplate,       &addBorderDialogTemplate,
    &deinterlaceIIDialogTemplate, &removeFramesDialogTemplate, &smartDeinterlaceDialogTemplate,
    &vhsIDialogTemplate,
};

}  // namespace

const ControlTemplate* DialogTemplate::Find(int controlId) const {
  // Several controls may share this id, so a search would return whichever came first.
  if (controlId == kUnaddressedControl) return nullptr;
  for (const ControlTemplate& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

// The span views the static table, so it stays valid for the whole program.
std::span<const DialogTemplate* const> DialogTemplates() { return kTemplates; }

const DialogTemplate* FindDialogTemplate(int templateId) {
  for (const DialogTemplate* dialog : kTemplates) {
    if (dialog->id == templateId) return dialog;
  }
  return nullptr;
}
