// The dialog services of a host with Qt Widgets: the module's dialogs drawn from their
// templates (TemplateDialog) and the file-open dialog as a QFileDialog. The host hands
// HostedDesktop(services).Handle() to Configure as the parent window.
#pragma once

#include <functional>

#include "platform/hosted_dialogs.h"

class QWidget;
class TemplateDialog;

class QtDialogServices final : public HostedDialogServices {
 public:
  // Dialogs open over `owner` (null: a top-level dialog).
  explicit QtDialogServices(QWidget* owner = nullptr) : owner_(owner) {}

  // Runs for every dialog once it is on screen (the host opens its preview beside it, say).
  void SetOpenedHandler(std::function<void(TemplateDialog&)> handler) {
    opened_ = std::move(handler);
  }

  // The Qt window of a dialog handle these services gave out, or null.
  TemplateDialog* DialogOf(WindowHandle window) const;

  intptr_t RunTemplate(const DialogTemplate& shape, WindowHandle parent, DialogProcedure procedure,
                       intptr_t creationParameter) override;
  // The host keeps no templates of its own: a dialog by number alone fails as a missing
  // resource does.
  intptr_t RunModal(int templateId, WindowHandle parent, DialogProcedure procedure,
                    intptr_t creationParameter) override;
  void EndDialog(WindowHandle dialog, intptr_t result) override;
  void SetUserData(WindowHandle dialog, void* data) override;
  void* GetUserData(WindowHandle dialog) override;
  WindowHandle Control(WindowHandle dialog, int controlId) override;
  bool IsChecked(WindowHandle dialog, int controlId) override;
  void SetChecked(WindowHandle dialog, int controlId, bool checked) override;
  void EnableControl(WindowHandle dialog, int controlId, bool enabled) override;
  std::string GetText(WindowHandle dialog, int controlId) override;
  void SetText(WindowHandle dialog, int controlId, const char* text) override;
  bool ChooseFileToOpen(WindowHandle owner, const FileOpenRequest& request, char* path,
                        size_t capacity) override;

 private:
  QWidget* owner_;
  std::function<void(TemplateDialog&)> opened_;
};
