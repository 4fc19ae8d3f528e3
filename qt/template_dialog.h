// A modal Qt dialog built from one of the module's dialog templates: every control placed in
// dialog units, the same ids, texts, groups and enabling, and the messages the dialog procedure
// would get from Windows for each thing the user does (init, commands, destroy).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_templates.h"
#include "platform/hosted_dialogs.h"

class QWidget;

// Whether the template has its own "Show Preview" button.
bool HasShowPreviewButton(const DialogTemplate& shape);

class TemplateDialog final : public QDialog {
 public:
  TemplateDialog(const DialogTemplate& shape, DialogProcedure procedure,
                 HostedDialogServices& services, QWidget* parent);
  ~TemplateDialog() override;

  // What the dialog's window handle points to.
  WindowHandle Handle() { return &window_.hosted; }
  // The dialog behind a handle from `services`, or null.
  static TemplateDialog* From(WindowHandle handle, const HostedDialogServices& services);

  // Sends the init message, runs the modal loop until EndDialog, sends the destroy message.
  intptr_t RunModal(intptr_t creationParameter);
  void End(intptr_t result);
  bool ended() const { return ended_; }

  const DialogTemplate& shape() const { return shape_; }
  // Null for unknown ids and kUnaddressedControl.
  QWidget* ControlWidget(int controlId) const;
  bool IsChecked(int controlId) const;
  void SetChecked(int controlId, bool checked);
  void SetEnabled(int controlId, bool enabled);
  std::string Text(int controlId) const;
  // New text in an edit notifies the dialog, as Windows does.
  void SetText(int controlId, const char* text);
  // The same for the control behind a handle from ControlWidget; nothing for other handles.
  void SetTextOf(WindowHandle control, const char* text);

  void* userData = nullptr;
  // Runs once the dialog is on screen, before the user's turn.
  std::function<void(TemplateDialog&)> opened;

 protected:
  // Escape and the close box send Cancel, which the dialog procedure may act on.
  void reject() override;

 private:
  struct WindowRecord {
    HostedWindow hosted;
    TemplateDialog* dialog;
  };
  struct Control {
    const ControlTemplate* shape;
    QWidget* widget;
    std::string text;  // labels and buttons; edits keep theirs in the widget
  };

  void BuildControls();
  QWidget* MakeWidget(const ControlTemplate& control, size_t index);
  const Control* Find(int controlId) const;
  void CheckInGroup(size_t index);
  void Notify(const Control& control, uint16_t code);
  intptr_t Send(uint32_t message, uintptr_t first, intptr_t second);
  QWidget* FirstFocusable() const;

  const DialogTemplate& shape_;
  const DialogProcedure procedure_;
  WindowRecord window_;
  std::vector<Control> controls_;
  bool ended_ = false;
  bool destroyed_ = false;
  bool looping_ = false;
  intptr_t result_ = 0;
};
