// Dialog services a host lends the module. A host with a windowing system (tovra's Qt dialogs)
// passes a HostedDesktop as the parent window of Configure; the module's dialog services then
// hand every call on that dialog to the host, together with the template the module describes,
// so that the host draws the same controls without a copy of the templates of its own.
#pragma once

#include <cstdint>

#include "platform/dialog_services.h"

struct DialogTemplate;

class HostedDialogServices : public DialogServices {
 public:
  // Runs the modal dialog built from `shape`; answers the value given to EndDialog.
  virtual intptr_t RunTemplate(const DialogTemplate& shape, WindowHandle parent,
                               DialogProcedure procedure, intptr_t creationParameter) = 0;

 protected:
  ~HostedDialogServices() = default;
};

// What a hosted parent window handle points to.
struct HostedDesktop {
  static constexpr uint64_t kTag = 0x544f56524148534b;  // recognises a hosted desktop
  explicit HostedDesktop(HostedDialogServices& hostServices) : services(&hostServices) {}

  uint64_t tag = kTag;
  HostedDialogServices* services;

  WindowHandle Handle() { return this; }
};

// Every dialog window handle that hosted services give out points to one of these first, so
// that the module can hand the calls on that window back to the services that made it.
struct HostedWindow {
  static constexpr uint64_t kTag = 0x544f565241485744;  // recognises a hosted dialog window
  explicit HostedWindow(HostedDialogServices& hostServices) : services(&hostServices) {}

  uint64_t tag = kTag;
  HostedDialogServices* services;
};
