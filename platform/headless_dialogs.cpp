#include "platform/dialog_services.h"

// Placeholder until the headless dialog services land.
namespace {
class NoDialogs final : public DialogServices {
 public:
  intptr_t RunModal(int, WindowHandle, DialogProcedure, intptr_t) override { return 0; }
  void EndDialog(WindowHandle, intptr_t) override {}
  void SetUserData(WindowHandle, void*) override {}
  void* GetUserData(WindowHandle) override { return nullptr; }
  WindowHandle Control(WindowHandle, int) override { return nullptr; }
  bool IsChecked(WindowHandle, int) override { return false; }
  void SetChecked(WindowHandle, int, bool) override {}
  void EnableControl(WindowHandle, int, bool) override {}
  std::string GetText(WindowHandle, int) override { return {}; }
  void SetText(WindowHandle, int, const char*) override {}
  bool ChooseFileToOpen(WindowHandle, const FileOpenRequest&, char*, size_t) override {
    return false;
  }
};
}  // namespace

DialogServices& PlatformDialogServices() {
  static NoDialogs services;
  return services;
}
