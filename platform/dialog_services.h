// What a configuration dialog needs from the windowing system. Filter dialog logic is written
// once against this interface; Linux builds use the headless implementation (which tests drive
// like a user), Windows builds the Win32 one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/plugin_records.h"

// Message numbers as the Windows dialog manager sends them.
enum DialogMessage : uint32_t {
  DialogDestroy = 0x0002,
  DialogInit = 0x0110,
  DialogCommand = 0x0111,
};

enum DialogResult : intptr_t { DialogCancelled = 0, DialogAccepted = 1 };
enum StandardControl : int { ControlOk = 1, ControlCancel = 2 };

using DialogProcedure = intptr_t (*)(WindowHandle dialog, uint32_t message, uintptr_t first,
                                     intptr_t second);

struct FileOpenRequest {
  const char* title;          // "Select File"
  const char* filterName;     // "Text Files"
  const char* filterPattern;  // "*.txt"
  bool promptToCreate;        // ask for confirmation when the named file does not exist
};

class DialogServices {
 public:
  // Runs the modal dialog of the module's template; answers the value given to EndDialog.
  virtual intptr_t RunModal(int templateId, WindowHandle parent, DialogProcedure procedure,
                            intptr_t creationParameter) = 0;
  virtual void EndDialog(WindowHandle dialog, intptr_t result) = 0;
  virtual void SetUserData(WindowHandle dialog, void* data) = 0;
  virtual void* GetUserData(WindowHandle dialog) = 0;

  virtual WindowHandle Control(WindowHandle dialog, int controlId) = 0;
  virtual bool IsChecked(WindowHandle dialog, int controlId) = 0;
  virtual void SetChecked(WindowHandle dialog, int controlId, bool checked) = 0;
  virtual void EnableControl(WindowHandle dialog, int controlId, bool enabled) = 0;
  virtual std::string GetText(WindowHandle dialog, int controlId) = 0;
  virtual void SetText(WindowHandle dialog, int controlId, const char* text) = 0;

  // Opens the system's file-open dialog owned by `owner`, writing the chosen name into `path`
  // (capacity bytes including the terminating zero). Answers false when cancelled.
  virtual bool ChooseFileToOpen(WindowHandle owner, const FileOpenRequest& request, char* path,
                                size_t capacity) = 0;

 protected:
  ~DialogServices() = default;
};

// The implementation this build uses.
DialogServices& PlatformDialogServices();
