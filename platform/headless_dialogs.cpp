// Dialog services without a windowing system: a dialog is a list of control records built from
// its template, driven by the HeadlessUser behind the parent handle. Messages reach the dialog
// procedure at the moments Windows would send them. A host that draws dialogs itself passes a
// HostedDesktop instead; its dialogs and their windows are then handed to the host's services.
#include <string>
#include <vector>

#include "dialogs/dialog_templates.h"
#include "platform/dialog_services.h"
#include "platform/headless_dialog.h"
#include "platform/hosted_dialogs.h"

namespace {

// Dialog::From compares this value before it follows a window handle to a Dialog.
constexpr uint64_t kDialogTag = 0x544f565241444c47;

// Packs the pair as Windows does for WM_COMMAND: the code in the high half, the id in the low
// half. EditChanged from control 5 gives 0x03000005. The mask keeps a negative id from spilling
// into the code.
uintptr_t CommandParameter(int controlId, ControlNotification code) {
  return (static_cast<uintptr_t>(code) << 16) | (static_cast<uintptr_t>(controlId) & 0xffff);
}

class Dialog;

// What a dialog's window handle points to.
struct DialogWindow {
  // Window() hands out this small record rather than the Dialog itself, whose vtable would stand
  // in the way of finding the tag at the start.
  uint64_t tag;
  Dialog* dialog;
};

// Live state of one template control. The address of a Control doubles as its window handle, and
// shape only borrows from the template, which has to outlive the dialog.
struct Control {
  const ControlTemplate* shape;
  std::string text;
  bool checked = false;
  bool enabled = true;
};

// An open dialog seen from two sides: the user acts through the HeadlessDialog overrides, and the
// program answers through DialogServices calls that land in End, SetText and their neighbours.
// Closing takes two stages. End only records the result; DestroyIfEnded later sends the destroy
// message and sets destroyed_, so the procedure can still use the controls in between.
class Dialog final : public HeadlessDialog {
 public:
  Dialog(const DialogTemplate& shape, DialogProcedure procedure, HeadlessUser* user)
      : shape_(shape), procedure_(procedure), user_(user), window_{kDialogTag, this} {
    // The list is filled here and never grows afterwards, which keeps the control addresses valid
    // as handles for the dialog's lifetime.
    controls_.reserve(shape.controls.size());
    for (const ControlTemplate& control : shape.controls) {
      controls_.push_back({&control, control.text, false, !control.StartsDisabled()});
    }
  }
  // A copy's window_ would still point back at the original dialog, so copying is ruled out.
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  static Dialog* From(WindowHandle handle) {
    auto* window = static_cast<DialogWindow*>(handle);
    return window != nullptr && window->tag == kDialogTag ? window->dialog : nullptr;
  }

  // The modal loop: init, the user's turn, then Cancel for a dialog left open.
  intptr_t RunModal(intptr_t creationParameter) {
    // The procedure may already end the dialog while handling this message, in which case the user
    // never gets a turn.
    Send(DialogInit, reinterpret_cast<uintptr_t>(FirstFocusable()), creationParameter);
    if (!ended_ && user_ != nullptr) {
      DestroyIfEnded();
      user_->Drive(*this);
    }
    if (!ended_) {
      // Sent directly rather than through Click, so it arrives even when the template has no
      // Cancel button or the button is disabled; without one the control handle is null. If the
      // procedure does not end the dialog in response, it is ended with DialogCancelled.
      Send(DialogCommand, CommandParameter(ControlCancel, ButtonClicked),
           reinterpret_cast<intptr_t>(ControlWindow(ControlCancel)));
      if (!ended_) End(DialogCancelled);
    }
    // Needed for a dialog ended by the init message or the Cancel above. One ended during Type or
    // Click has been destroyed already, and this does nothing.
    DestroyIfEnded();
    return result_;
  }

  // HeadlessDialog
  int TemplateId() const override { return shape_.id; }
  std::string Caption() const override { return shape_.caption; }
  WindowHandle Window() const override { return const_cast<DialogWindow*>(&window_); }
  WindowHandle ControlWindow(int controlId) const override {
    return const_cast<Control*>(Find(controlId));
  }

  void Type(int controlId, const std::string& text) override {
    Control* control = Usable(controlId);
    if (control == nullptr || control->shape->kind != ControlKind::Edit) return;
    // Stored before the notification, because a procedure handling the change usually reads the
    // text back.
    control->text = text;
    Notify(*control, EditChanged);
    DestroyIfEnded();
  }

  void Click(int controlId) override {
    Control* control = Usable(controlId);
    if (control == nullptr) return;
    // The state changes before the command goes out, so a procedure that asks IsChecked sees the
    // new value: clicking a cleared check box reports it as checked.
    switch (control->shape->kind) {
      case ControlKind::CheckBox:
        control->checked = !control->checked;
        break;
      case ControlKind::RadioButton:
        CheckInGroup(*control);
        break;
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton:
        break;
      default:
        return;
    }
    Notify(*control, ButtonClicked);
    DestroyIfEnded();
  }

  bool IsChecked(int controlId) const override {
    const Control* control = Find(controlId);
    return control != nullptr && control->checked;
  }
  std::string Text(int controlId) const override {
    const Control* control = Find(controlId);
    return control != nullptr ? control->text : std::string();
  }
  bool IsEnabled(int controlId) const override {
    const Control* control = Find(controlId);
    return control != nullptr && control->enabled;
  }
  bool IsOpen() const override { return !ended_; }
  std::optional<intptr_t> Result() const override {
    return ended_ ? std::optional<intptr_t>(result_) : std::nullopt;
  }

  // What the program does through DialogServices.
  void End(intptr_t result) {
    // No message is sent from here, since the procedure is normally still busy with the one that
    // led to this call. Type and Click stop working at once, while the program can read and write
    // controls until destruction. A second call replaces the result.
    ended_ = true;
    result_ = result;
  }
  void* userData = nullptr;
  HeadlessUser* User() const { return user_; }

  // Unlike Click, this sends no command and leaves the other radio buttons of the group as they
  // are.
  void SetChecked(int controlId, bool checked) {
    Control* control = Find(controlId);
    if (control != nullptr && Checkable(*control)) control->checked = checked;
  }
  void SetEnabled(int controlId, bool enabled) {
    if (Control* control = Find(controlId)) control->enabled = enabled;
  }
  // As on Windows, new text in an edit notifies the dialog as typing would.
  void SetText(int controlId, const char* text) {
    Control* control = Find(controlId);
    if (control == nullptr) return;
    control->text = text != nullptr ? text : "";
    // The procedure runs inside this call, so one that sets an edit's text while handling a
    // message is entered again before SetText returns. If it ends the dialog there, the Type,
    // Click or RunModal further out sends the destroy message.
    if (control->shape->kind == ControlKind::Edit) Notify(*control, EditChanged);
  }
  Control* Find(int controlId) {
    // Once the dialog is destroyed every lookup fails, so reads by id give false, null or empty
    // text and writes do nothing. Controls numbered kUnaddressedControl cannot be reached by id at
    // all.
    if (destroyed_ || controlId == kUnaddressedControl) return nullptr;
    for (Control& control : controls_) {
      if (control.shape->id == controlId) return &control;
    }
    return nullptr;
  }
  const Control* Find(int controlId) const { return const_cast<Dialog*>(this)->Find(controlId); }

 private:
  static bool Checkable(const Control& control) {
    return control.shape->kind == ControlKind::CheckBox ||
           control.shape->kind == ControlKind::RadioButton;
  }

  // A control the user can act on: it exists, is enabled, and the dialog is still open.
  Control* Usable(int controlId) {
    if (ended_) return nullptr;
    Control* control = Find(controlId);
    return control != nullptr && control->enabled ? control : nullptr;
  }

  // Auto radio button: the group runs from the last group start up to the next one.
  void CheckInGroup(Control& clicked) {
    // The index comes from pointer arithmetic, so clicked must be an element of controls_ and not
    // a copy.
    const size_t index = static_cast<size_t>(&clicked - controls_.data());
    // With groups starting at indexes 2 and 6, a click on 4 moves first back to 2 and end on to 6,
    // so the radio buttons from 2 to 5 are cleared before 4 is checked. Without an earlier group
    // start, the range reaches back to the first control.
    size_t first = index;
    while (first > 0 && !controls_[first].shape->StartsGroup()) --first;
    size_t end = index + 1;
    while (end < controls_.size() && !controls_[end].shape->StartsGroup()) ++end;
    for (size_t i = first; i < end; ++i) {
      if (controls_[i].shape->kind == ControlKind::RadioButton) controls_[i].checked = false;
    }
    clicked.checked = true;
  }

  // Runs before the init message is sent, so only the template's own disabled flags count. Null,
  // when nothing qualifies, becomes a zero first parameter.
  Control* FirstFocusable() {
    for (Control& control : controls_) {
      const ControlKind kind = control.shape->kind;
      if (control.enabled && kind != ControlKind::Label && kind != ControlKind::GroupBox) {
        return &control;
      }
    }
    return nullptr;
  }

  void Notify(Control& control, ControlNotification code) {
    Send(DialogCommand, CommandParameter(control.shape->id, code),
         reinterpret_cast<intptr_t>(&control));
  }

  intptr_t Send(uint32_t message, uintptr_t first, intptr_t second) {
    // Destruction is the last thing the procedure hears of; notifications attempted later are
    // dropped here.
    if (destroyed_) return 0;
    return procedure_(Window(), message, first, second);
  }

  // The modal loop takes the window down once the message that ended the dialog is handled.
  void DestroyIfEnded() {
    // Called after each user action as well as at the end of RunModal, so it must do nothing while
    // the dialog is open or once it is down.
    if (!ended_ || destroyed_) return;
    // destroyed_ is set only afterwards: with it set, Send would drop this very message, and the
    // procedure could not read its controls while cleaning up.
    Send(DialogDestroy, 0, 0);
    destroyed_ = true;
  }

  const DialogTemplate& shape_;
  const DialogProcedure procedure_;
  HeadlessUser* const user_;
  DialogWindow window_;
  std::vector<Control> controls_;
  bool ended_ = false;
  bool destroyed_ = false;
  intptr_t result_ = DialogCancelled;
};

// With a null answer RunModal skips the user's turn and cancels the dialog straight after init.
HeadlessUser* UserBehind(WindowHandle parent) {
  auto* desktop = static_cast<HeadlessDesktop*>(parent);
  if (desktop == nullptr || desktop->tag != HeadlessDesktop::kTag) return nullptr;
  return desktop->user;
}

// The host's services behind a hosted desktop or one of the windows they made, or null.
HostedDialogServices* HostedDesktopServices(WindowHandle parent) {
  auto* desktop = static_cast<HostedDesktop*>(parent);
  return desktop != nullptr && desktop->tag == HostedDesktop::kTag ? desktop->services : nullptr;
}
// The counterpart for window handles: it tells a window made by the host's services from one that
// belongs to a Dialog here.
HostedDialogServices* HostedWindowServices(WindowHandle window) {
  auto* hosted = static_cast<HostedWindow*>(window);
  return hosted != nullptr && hosted->tag == HostedWindow::kTag ? hosted->services : nullptr;
}

// Routes each call by the tag behind its handle: hosted windows go to the host's services, windows
// made here go to their Dialog, and other handles are ignored or answered with null, false or
// empty text. It keeps no state of its own, since that lives in each Dialog.
class HeadlessDialogServices final : public DialogServices {
 public:
  intptr_t RunModal(int templateId, WindowHandle parent, DialogProcedure procedure,
                    intptr_t creationParameter) override {
    const DialogTemplate* shape = FindDialogTemplate(templateId);
    if (shape == nullptr || procedure == nullptr) return -1;  // as a missing resource fails
    if (HostedDialogServices* host = HostedDesktopServices(parent))
      return host->RunTemplate(*shape, parent, procedure, creationParameter);
    // The dialog lives on the stack, so its window and control handles, and any user data pointer
    // stored in it, are gone once this call returns. A dialog opened from within another gets its
    // own object.
    Dialog dialog(*shape, procedure, UserBehind(parent));
    return dialog.RunModal(creationParameter);
  }

  void EndDialog(WindowHandle window, intptr_t result) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->EndDialog(window, result);
    if (Dialog* dialog = Dialog::From(window)) dialog->End(result);
  }
  void SetUserData(WindowHandle window, void* data) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->SetUserData(window, data);
    if (Dialog* dialog = Dialog::From(window)) dialog->userData = data;
  }
  void* GetUserData(WindowHandle window) override {
    if (HostedDialogServices* host = HostedWindowServices(window)) return host->GetUserData(window);
    Dialog* dialog = Dialog::From(window);
    return dialog != nullptr ? dialog->userData : nullptr;
  }
  WindowHandle Control(WindowHandle window, int controlId) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->Control(window, controlId);
    Dialog* dialog = Dialog::From(window);
    return dialog != nullptr ? dialog->ControlWindow(controlId) : nullptr;
  }
  bool IsChecked(WindowHandle window, int controlId) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->IsChecked(window, controlId);
    Dialog* dialog = Dialog::From(window);
    return dialog != nullptr && dialog->IsChecked(controlId);
  }
  void SetChecked(WindowHandle window, int controlId, bool checked) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->SetChecked(window, controlId, checked);
    if (Dialog* dialog = Dialog::From(window)) dialog->SetChecked(controlId, checked);
  }
  void EnableControl(WindowHandle window, int controlId, bool enabled) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->EnableControl(window, controlId, enabled);
    if (Dialog* dialog = Dialog::From(window)) dialog->SetEnabled(controlId, enabled);
  }
  std::string GetText(WindowHandle window, int controlId) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->GetText(window, controlId);
    Dialog* dialog = Dialog::From(window);
    return dialog != nullptr ? dialog->Text(controlId) : std::string();
  }
  void SetText(WindowHandle window, int controlId, const char* text) override {
    if (HostedDialogServices* host = HostedWindowServices(window))
      return host->SetText(window, controlId, text);
    if (Dialog* dialog = Dialog::From(window)) dialog->SetText(controlId, text);
  }

  bool ChooseFileToOpen(WindowHandle owner, const FileOpenRequest& request, char* path,
                        size_t capacity) override {
    if (HostedDialogServices* host = HostedWindowServices(owner))
      return host->ChooseFileToOpen(owner, request, path, capacity);
    Dialog* dialog = Dialog::From(owner);
    HeadlessUser* user = dialog != nullptr ? dialog->User() : nullptr;
    if (user == nullptr || path == nullptr || capacity == 0) return false;
    const std::optional<std::string> chosen = user->ChooseFile(dialog, request, capacity);
    // The terminating zero needs a byte too: with a capacity of 260, a path of 259 characters fits
    // and one of 260 is refused. On refusal path is left untouched.
    if (!chosen || chosen->empty() || chosen->size() >= capacity) return false;
    chosen->copy(path, chosen->size());
    // std::string::copy writes no terminator, so it is added by hand.
    path[chosen->size()] = '\0';
    return true;
  }
};

}  // namespace

// Built on the first call and shared by all callers; C++ guarantees that concurrent first calls
// construct it once.
DialogServices& PlatformDialogServices() {
  static HeadlessDialogServices services;
  return services;
}
