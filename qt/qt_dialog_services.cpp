/*
 * Answers the module's dialog calls with Qt widgets. Most calls turn the window handle into its
 * TemplateDialog through DialogOf and forward to it; a handle that yields no dialog makes setters
 * do nothing and getters return null, false or an empty string. RunTemplate creates the dialog,
 * and the other calls reach it while its procedure runs.
 */
#include "qt/qt_dialog_services.h"

#include <QFile>

#include "qt/template_dialog.h"
#include "qt/text_file_dialog.h"

TemplateDialog* QtDialogServices::DialogOf(WindowHandle window) const {
  return TemplateDialog::From(window, *this);
}

intptr_t QtDialogServices::RunTemplate(const DialogTemplate& shape, WindowHandle,
                                       DialogProcedure procedure, intptr_t creationParameter) {
  if (procedure == nullptr) return -1;
  // The dialog lives on this stack frame, so its window handle and its control handles are valid
  // only until this call returns. Its parent is the services' owner_; the handle passed as parent
  // is not used.
  TemplateDialog dialog(shape, procedure, *this, owner_);
  // Must be set before RunModal, which calls it once the dialog is shown.
  dialog.opened = opened_;
  return dialog.RunModal(creationParameter);
}

intptr_t QtDialogServices::RunModal(int, WindowHandle, DialogProcedure, intptr_t) { return -1; }

void QtDialogServices::EndDialog(WindowHandle window, intptr_t result) {
  if (TemplateDialog* dialog = DialogOf(window)) dialog->End(result);
}

void QtDialogServices::SetUserData(WindowHandle window, void* data) {
  if (TemplateDialog* dialog = DialogOf(window)) dialog->userData = data;
}

void* QtDialogServices::GetUserData(WindowHandle window) {
  TemplateDialog* dialog = DialogOf(window);
  return dialog != nullptr ? dialog->userData : nullptr;
}

// The handle is the widget pointer itself, not a window record like a dialog's handle, so it suits
// SetTextOf but not DialogOf.
WindowHandle QtDialogServices::Control(WindowHandle window, int controlId) {
  TemplateDialog* dialog = DialogOf(window);
  return dialog != nullptr ? dialog->ControlWidget(controlId) : nullptr;
}

bool QtDialogServices::IsChecked(WindowHandle window, int controlId) {
  TemplateDialog* dialog = DialogOf(window);
  return dialog != nullptr && dialog->IsChecked(controlId);
}

void QtDialogServices::SetChecked(WindowHandle window, int controlId, bool checked) {
  if (TemplateDialog* dialog = DialogOf(window)) dialog->SetChecked(controlId, checked);
}

void QtDialogServices::EnableControl(WindowHandle window, int controlId, bool enabled) {
  if (TemplateDialog* dialog = DialogOf(window)) dialog->SetEnabled(controlId, enabled);
}

std::string QtDialogServices::GetText(WindowHandle window, int controlId) {
  TemplateDialog* dialog = DialogOf(window);
  return dialog != nullptr ? dialog->Text(controlId) : std::string();
}

void QtDialogServices::SetText(WindowHandle window, int controlId, const char* text) {
  if (TemplateDialog* dialog = DialogOf(window)) dialog->SetText(controlId, text);
}

bool QtDialogServices::ChooseFileToOpen(WindowHandle owner, const FileOpenRequest& request,
                                        char* path, size_t capacity) {
  if (path == nullptr || capacity == 0) return false;
  TextFileDialog chooser(DialogOf(owner), request);
  if (chooser.exec() != QDialog::Accepted) return false;
  // The name as the file system spells it; one that does not fit fails as a cancel would.
  const QByteArray chosen = QFile::encodeName(chooser.ChosenPath());
  // The test uses >= to keep a byte for the terminator: a capacity of 260 takes at most 259 bytes.
  // On failure the caller's buffer is left untouched.
  if (chosen.isEmpty() || static_cast<size_t>(chosen.size()) >= capacity) return false;
  std::copy(chosen.begin(), chosen.end(), path);
  path[chosen.size()] = '\0';
  return true;
}
