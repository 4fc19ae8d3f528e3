// The headless dialog services as a user sees them. On Linux a configuration dialog has no
// window: RunModal builds its controls from the template, sends the init message, and hands the
// open dialog to the HeadlessUser named by the parent window, who types and clicks through the
// HeadlessDialog interface. Every message the dialog procedure receives is one Windows would
// send for the same action.
//
// The parent handle given to Configure is a HeadlessDesktop*. With a null parent, or one that
// is not a desktop, nobody drives the dialog and it ends as Cancel. A HostedDesktop parent
// (hosted_dialogs.h) hands the dialog to the host's own dialog services instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialog_services.h"

// Notification codes carried in the high 16 bits of a command's first parameter.
enum ControlNotification : uint16_t {
  ButtonClicked = 0,     // BN_CLICKED
  EditChanged = 0x0300,  // EN_CHANGE
};

// An open dialog, driven by a user. All methods do nothing once the dialog has ended.
class HeadlessDialog {
 public:
  virtual int TemplateId() const = 0;
  virtual std::string Caption() const = 0;
  virtual WindowHandle Window() const = 0;
  // Null when the template has no control of that id.
  virtual WindowHandle ControlWindow(int controlId) const = 0;

  // Replaces an enabled edit's text, then sends its change notification.
  virtual void Type(int controlId, const std::string& text) = 0;
  // Clicks an enabled button: a check box toggles, a radio button is checked and the others of
  // its group cleared, then the command is sent. Labels, group boxes and edits ignore clicks.
  virtual void Click(int controlId) = 0;
  void PressOk() { Click(ControlOk); }
  void PressCancel() { Click(ControlCancel); }

  virtual bool IsChecked(int controlId) const = 0;
  virtual std::string Text(int controlId) const = 0;
  virtual bool IsEnabled(int controlId) const = 0;

  virtual bool IsOpen() const = 0;
  // The value the dialog ended with; nullopt while it is open.
  virtual std::optional<intptr_t> Result() const = 0;

 protected:
  ~HeadlessDialog() = default;
};

class HeadlessUser {
 public:
  // Works with the open dialog; a dialog still open on return is cancelled (command 2 is
  // sent, as closing the window does, and the dialog ends with 0 if it stays open).
  virtual void Drive(HeadlessDialog& dialog) = 0;
  // The file-open dialog: the chosen path, or nullopt when the user cancels. `owner` is the
  // dialog that asked (null when the owner is not a headless dialog); a path that does not fit
  // `capacity` bytes with its terminating zero fails as a cancel would.
  virtual std::optional<std::string> ChooseFile(const HeadlessDialog* owner,
                                                const FileOpenRequest& request,
                                                size_t capacity) = 0;

 protected:
  ~HeadlessUser() = default;
};

// What a headless parent window handle points to.
struct HeadlessDesktop {
  static constexpr uint64_t kTag = 0x544f5652414e4f57;  // recognises a desktop behind a handle
  explicit HeadlessDesktop(HeadlessUser& driver) : user(&driver) {}

  uint64_t tag = kTag;
  HeadlessUser* user;

  WindowHandle Handle() { return this; }
};
