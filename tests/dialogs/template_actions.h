// A user's turn in a configuration dialog worked out from its template alone, so that a dialog
// added later is covered as it is: every check box and radio button clicked, a digit typed into
// every edit, every other button clicked (Browse, Default, and "Show Preview" when asked), in
// template order, then OK or Cancel. The headless, Qt and Win32 dialog tests all run these actions
// and must end with the same settings (tests/dialogs/dialog_outcomes.inc).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_templates.h"
#include "platform/dialog_services.h"

struct UserAction {
  enum Kind { Click, Type };
  Kind kind;
  int controlId;
  std::string text;  // typed text
};

// One keystroke per edit, so that every dialog system sends the same number of notices.
inline constexpr const char* kTypedDigit = "7";

inline bool IsPreviewButton(const ControlTemplate& control) {
  return control.kind == ControlKind::PushButton && control.text != nullptr &&
         std::strcmp(control.text, "Show Preview") == 0;
}

// A push button of the dialog's own: neither OK nor Cancel.
inline bool IsOwnButton(const ControlTemplate& control) {
  return control.kind == ControlKind::PushButton && control.id != ControlOk &&
         control.id != ControlCancel && control.id != kUnaddressedControl;
}

inline std::vector<UserAction> EveryControlOnce(const DialogTemplate& shape,
                                                bool withPreviewButton) {
  std::vector<UserAction> actions;
  for (const ControlTemplate& control : shape.controls) {
    if (control.id == kUnaddressedControl) continue;
    if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton) {
      actions.push_back({UserAction::Click, control.id, {}});
    } else if (control.kind == ControlKind::Edit) {
      actions.push_back({UserAction::Type, control.id, kTypedDigit});
    } else if (IsOwnButton(control) && (withPreviewButton || !IsPreviewButton(control))) {
      actions.push_back({UserAction::Click, control.id, {}});
    }
  }
  return actions;
}

// The id of the template's "Show Preview" button, or 0.
inline int PreviewButtonOf(const DialogTemplate& shape) {
  for (const ControlTemplate& control : shape.controls)
    if (IsPreviewButton(control)) return control.id;
  return 0;
}

// The button that opens the text-file chooser.
inline bool IsBrowseButton(const ControlTemplate& control) {
  return control.kind == ControlKind::PushButton && control.text != nullptr &&
         std::strcmp(control.text, "Browse") == 0;
}

inline bool HasBrowseButton(const DialogTemplate& shape) {
  for (const ControlTemplate& control : shape.controls)
    if (IsBrowseButton(control)) return true;
  return false;
}

// What a dialog run left: its final button, and the filter's script and settings lines with
// the chosen file's name written as <FILE> (as the script escapes it, and as it is).
struct DialogOutcome {
  const char* filter;
  int templateId;
  int finalButton;
  const char* script;
  const char* settings;
};

// `text` with every `from` replaced by `to`.
inline std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The path as a script line writes it: backslashes doubled.
inline std::string ScriptEscaped(const std::string& path) {
  return ReplacedAll(path, "\\", "\\\\");
}
