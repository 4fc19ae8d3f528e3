// Base of every configuration dialog: one message handler and the window handle. The shared
// window procedure routes messages to the dialog object stored with the window.
#pragma once

#include <cstdint>

#include "platform/dialog_services.h"

class VDXVideoFilterDialog {
 public:
  VDXVideoFilterDialog() = default;
  VDXVideoFilterDialog(const VDXVideoFilterDialog&) = delete;
  VDXVideoFilterDialog& operator=(const VDXVideoFilterDialog&) = delete;

  // Runs the dialog modally with the given template; answers the dialog's result.
  intptr_t Show(WindowHandle parent, int templateId);

  virtual intptr_t HandleMessage(uint32_t message, uintptr_t first, intptr_t second);

  WindowHandle window = nullptr;

 protected:
  ~VDXVideoFilterDialog() = default;

 private:
  static intptr_t WindowProcedure(WindowHandle dialog, uint32_t message, uintptr_t first,
                                  intptr_t second);
};
