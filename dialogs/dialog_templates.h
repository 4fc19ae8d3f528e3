// The module's sixteen dialog templates as data: what a resource script would hold for each
// dialog (caption, size, and every control with its id, kind, text, place and style). The
// headless dialog services build their dialogs from these records; the Windows resource file
// is generated from the same table, so both platforms show the same controls.
#pragma once

#include <cstdint>
#include <span>

enum class ControlKind : uint8_t {
  PushButton,
  DefaultPushButton,
  CheckBox,     // auto check box: a click toggles it
  RadioButton,  // auto radio button: a click checks it and clears the others of its group
  Edit,
  Label,     // static text
  GroupBox,  // frame with a title around related controls; never sends commands
};

// Style bits, as the resource script's WS_ / ES_ styles.
enum ControlStyle : uint8_t {
  StyleNone = 0,
  StyleGroupStart = 1,  // WS_GROUP: starts a new group; a radio group runs to the next group start
  StyleDisabled = 2,    // WS_DISABLED: created greyed
  StyleDigitsOnly = 4,  // ES_NUMBER: the edit takes digits only when typed into
};

// Id of controls the program never addresses (the resource script's IDC_STATIC).
constexpr int kUnaddressedControl = -1;

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  // Place and size in dialog units.
  int16_t x, y, width, height;
  uint8_t style;

  constexpr bool StartsGroup() const { return (style & StyleGroupStart) != 0; }
  constexpr bool StartsDisabled() const { return (style & StyleDisabled) != 0; }
  constexpr bool DigitsOnly() const { return (style & StyleDigitsOnly) != 0; }
};

struct DialogTemplate {
  int id;
  const char* caption;
  int16_t width, height;  // client area in dialog units
  std::span<const ControlTemplate> controls;

  // The control of that id, or null (also for kUnaddressedControl).
  const ControlTemplate* Find(int controlId) const;
};

// Every template of the module, in template-number order.
std::span<const DialogTemplate* const> DialogTemplates();
// The template of that number, or null.
const DialogTemplate* FindDialogTemplate(int templateId);
