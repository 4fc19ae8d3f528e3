// The Windows dialog services: modal dialogs from the module's own resources, dialog items and
// the common file-open dialog. Filter dialog logic reaches these only through DialogServices.
#include <windows.h>
//
#include <commdlg.h>

#include <cstring>
#include <string>

#include "platform/dialog_services.h"

// The module's own image: its resources hold every dialog template.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
HWND AsWindow(WindowHandle window) { return static_cast<HWND>(window); }

// The procedure given to RunModal is a plain function; the dialog manager wants a stdcall one.
// The binding rides in as the creation parameter and stays with the window as a property.
struct ProcedureBinding {
  DialogProcedure procedure;
  intptr_t creationParameter;
};
constexpr const char* kBindingProperty = "TOVRA.DialogProcedure";

INT_PTR CALLBACK DialogTrampoline(HWND dialog, UINT message, WPARAM first, LPARAM second) {
  ProcedureBinding* binding;
  if (message == WM_INITDIALOG) {
    binding = reinterpret_cast<ProcedureBinding*>(second);
    SetPropA(dialog, kBindingProperty, binding);
    second = binding->creationParameter;
  } else {
    binding = static_cast<ProcedureBinding*>(GetPropA(dialog, kBindingProperty));
    if (message == WM_NCDESTROY) RemovePropA(dialog, kBindingProperty);
  }
  if (binding == nullptr) return FALSE;  // messages that arrive before the init message
  return binding->procedure(dialog, message, first, second);
}

class Win32Dialogs final : public DialogServices {
 public:
  intptr_t RunModal(int templateId, WindowHandle parent, DialogProcedure procedure,
                    intptr_t creationParameter) override {
    ProcedureBinding binding{procedure, creationParameter};
    return DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(templateId), AsWindow(parent),
                           &DialogTrampoline, reinterpret_cast<LPARAM>(&binding));
  }

  void EndDialog(WindowHandle dialog, intptr_t result) override {
    ::EndDialog(AsWindow(dialog), result);
  }

  void SetUserData(WindowHandle dialog, void* data) override {
    SetWindowLongPtrA(AsWindow(dialog), DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  }

  void* GetUserData(WindowHandle dialog) override {
    return reinterpret_cast<void*>(GetWindowLongPtrA(AsWindow(dialog), DWLP_USER));
  }

  WindowHandle Control(WindowHandle dialog, int controlId) override {
    return GetDlgItem(AsWindow(dialog), controlId);
  }

  bool IsChecked(WindowHandle dialog, int controlId) override {
    return IsDlgButtonChecked(AsWindow(dialog), controlId) == BST_CHECKED;
  }

  void SetChecked(WindowHandle dialog, int controlId, bool checked) override {
    CheckDlgButton(AsWindow(dialog), controlId, checked ? BST_CHECKED : BST_UNCHECKED);
  }

  void EnableControl(WindowHandle dialog, int controlId, bool enabled) override {
    EnableWindow(GetDlgItem(AsWindow(dialog), controlId), enabled ? TRUE : FALSE);
  }

  std::string GetText(WindowHandle dialog, int controlId) override {
    HWND control = GetDlgItem(AsWindow(dialog), controlId);
    if (control == nullptr) return {};
    std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
  }

  void SetText(WindowHandle dialog, int controlId, const char* text) override {
    SetDlgItemTextA(AsWindow(dialog), controlId, text);
  }

  bool ChooseFileToOpen(WindowHandle owner, const FileOpenRequest& request, char* path,
                        size_t capacity) override {
    // One filter entry: its name, its pattern, and the list's closing empty entry.
    std::string filter = std::string(request.filterName) + '\0' + request.filterPattern + '\0';
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = AsWindow(owner);
    dialog.hInstance = ModuleInstance();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(capacity);
    dialog.lpstrInitialDir = nullptr;
    dialog.lpstrTitle = request.title;
    dialog.Flags = request.promptToCreate ? OFN_CREATEPROMPT : 0;
    return GetOpenFileNameA(&dialog) != FALSE;
  }
};

}  // namespace

DialogServices& PlatformDialogServices() {
  static Win32Dialogs services;
  return services;
}
