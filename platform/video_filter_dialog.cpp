/*
 * Runs a modal dialog with the object's address as creation parameter, stores that address with
 * the window at DialogInit, and looks it up there to route later messages to HandleMessage.
 */
#include "platform/video_filter_dialog.h"

intptr_t VDXVideoFilterDialog::Show(WindowHandle parent, int templateId) {
  return PlatformDialogServices().RunModal(templateId, parent, &WindowProcedure,
                                           reinterpret_cast<intptr_t>(this));
}

intptr_t VDXVideoFilterDialog::HandleMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

intptr_t VDXVideoFilterDialog::WindowProcedure(WindowHandle dialog, uint32_t message,
                                               uintptr_t first, intptr_t second) {
  DialogServices& services = PlatformDialogServices();
  VDXVideoFilterDialog* object;
  if (message == DialogInit) {
    object = reinterpret_cast<VDXVideoFilterDialog*>(second);
    services.SetUserData(dialog, object);
    // Set before HandleMessage runs, so the handler can already use window during DialogInit.
    if (object != nullptr) object->window = dialog;
  } else {
    object = static_cast<VDXVideoFilterDialog*>(services.GetUserData(dialog));
  }
  return object != nullptr ? object->HandleMessage(message, first, second) : 0;
}
