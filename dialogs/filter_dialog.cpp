#include "dialogs/filter_dialog.h"

#include "dialogs/dialog_numbers.h"
#include "dialogs/file_chooser.h"

namespace {

DialogServices& Services() { return PlatformDialogServices(); }

int ControlIdOf(uintptr_t first) { return static_cast<int>(first & 0xffff); }

}  // namespace

FilterPreview* PreviewOf(const FilterActivation* activation) {
  return activation != nullptr ? activation->preview : nullptr;
}

FilterDialogBase::FilterDialogBase(int templateId, FilterPreview* preview, int previewButtonId)
    : templateId_(templateId), preview_(preview), previewButtonId_(previewButtonId) {}

bool FilterDialogBase::Run(WindowHandle parent) {
  return Show(parent, templateId_) == DialogAccepted;
}

intptr_t FilterDialogBase::HandleMessage(uint32_t message, uintptr_t first, intptr_t) {
  switch (message) {
    case DialogInit:
      // The copy comes first: filling an edit notifies the dialog, and nothing read while the
      // controls are being filled may reach the settings before they are saved.
      SaveForCancel();
      initialising_ = true;
      ShowSettings();
      initialising_ = false;
      if (previewButtonId_ != 0) {
        Enable(previewButtonId_, preview_ != nullptr);
        if (preview_ != nullptr)
          preview_->bindPreviewButton(Services().Control(window, previewButtonId_));
      }
      return 1;
    case DialogCommand: {
      // Nothing read while the controls are filled, nor once the dialog has ended: Windows takes
      // the focus off an edit while an ended dialog goes down, and the edit's notice must not
      // read the controls over the settings that Cancel has just put back.
      if (initialising_ || ended_) return 0;
      const int id = ControlIdOf(first);
      if (id == ControlOk) {
        ReadControls();
        End(DialogAccepted);
        return 1;
      }
      if (id == ControlCancel) {
        RestoreSaved();
        End(DialogCancelled);
        return 1;
      }
      if (previewButtonId_ != 0 && id == previewButtonId_) {
        if (preview_ != nullptr) preview_->togglePreview(window);
        return 1;
      }
      return OnCommand(id) ? 1 : 0;
    }
    case DialogDestroy:
      // Every dialog releases the host's preview button, whether or not it has one to bind.
      if (preview_ != nullptr) preview_->bindPreviewButton(nullptr);
      return 0;
    default:
      return 0;
  }
}

void FilterDialogBase::RefreshFrame() {
  if (preview_ != nullptr) preview_->refreshFrame();
}

void FilterDialogBase::RefreshChain() {
  if (preview_ != nullptr) preview_->refreshChain();
}

void FilterDialogBase::ReadAndRefreshFrame() {
  if (preview_ == nullptr) return;
  ReadControls();
  preview_->refreshFrame();
}

void FilterDialogBase::ReadAndRefreshChain() {
  if (preview_ == nullptr) return;
  ReadControls();
  preview_->refreshChain();
}

bool FilterDialogBase::Checked(int controlId) const {
  return Services().IsChecked(window, controlId);
}

void FilterDialogBase::Check(int controlId, bool checked) const {
  Services().SetChecked(window, controlId, checked);
}

void FilterDialogBase::Enable(int controlId, bool enabled) const {
  Services().EnableControl(window, controlId, enabled);
}

void FilterDialogBase::Enable(std::initializer_list<int> controlIds, bool enabled) const {
  for (const int id : controlIds) Enable(id, enabled);
}

std::string FilterDialogBase::Text(int controlId) const {
  return Services().GetText(window, controlId);
}

void FilterDialogBase::SetText(int controlId, const char* text) const {
  Services().SetText(window, controlId, text);
}

void FilterDialogBase::ShowUnsigned(int controlId, uint32_t value) const {
  SetText(controlId, UnsignedText(value).c_str());
}

void FilterDialogBase::ShowSigned(int controlId, int32_t value) const {
  SetText(controlId, SignedText(value).c_str());
}

std::optional<uint32_t> FilterDialogBase::ReadUnsigned(int controlId) const {
  return ParseUnsigned(Text(controlId));
}

std::optional<int32_t> FilterDialogBase::ReadSigned(int controlId) const {
  return ParseSigned(Text(controlId));
}

void FilterDialogBase::ShowRadios(std::initializer_list<RadioChoice> choices, int value) const {
  for (const RadioChoice& choice : choices) Check(choice.controlId, choice.value == value);
}

std::optional<int> FilterDialogBase::ReadRadios(std::initializer_list<RadioChoice> choices) const {
  // Walks the buttons in control-number order without reordering the caller's list.
  std::optional<int> value;
  const RadioChoice* previous = nullptr;
  for (size_t taken = 0; taken < choices.size(); ++taken) {
    const RadioChoice* next = nullptr;
    for (const RadioChoice& choice : choices) {
      if (previous != nullptr && choice.controlId <= previous->controlId) continue;
      if (next == nullptr || choice.controlId < next->controlId) next = &choice;
    }
    if (next == nullptr) break;
    if (Checked(next->controlId)) value = next->value;
    previous = next;
  }
  return value;
}

void FilterDialogBase::ChooseTextFile(char (&path)[kPathFieldSize], int pathEditId) const {
  ::ChooseTextFile(window, path, pathEditId);
}

void FilterDialogBase::End(intptr_t result) {
  ended_ = true;  // first: ending the dialog may send it commands
  Services().EndDialog(window, result);
}
