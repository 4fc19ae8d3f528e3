// Builders for the controls of a dialog template, in the layout every template of the module
// follows.
#pragma once

#include "dialogs/dialog_templates.h"
#include "platform/dialog_services.h"

namespace template_controls {

// Every control but the second and later buttons of a radio group starts a group, so that a
// radio group never runs into the controls after it.
constexpr ControlTemplate Ok(int16_t x, int16_t y) {
  return {ControlOk, ControlKind::DefaultPushButton, "OK", x, y, 50, 14, StyleGroupStart};
}
constexpr ControlTemplate Cancel(int16_t x, int16_t y) {
  return {ControlCancel, ControlKind::PushButton, "Cancel", x, y, 50, 14, StyleGroupStart};
}
constexpr ControlTemplate Button(int id, const char* text, int16_t x, int16_t y, int16_t width,
                                 uint8_t style = StyleNone) {
  return {id,   ControlKind::PushButton,
          text, x,
          y,    width,
          14,   static_cast<uint8_t>(StyleGroupStart | style)};
}
// Greyed until the dialog finds a preview to bind it to.
constexpr ControlTemplate PreviewButton(int id, int16_t x, int16_t y, int16_t width = 50) {
  return Button(id, "Show Preview", x, y, width, StyleDisabled);
}
constexpr ControlTemplate Check(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::CheckBox, text, x, y, width, 10, StyleGroupStart};
}
constexpr ControlTemplate FirstRadio(int id, const char* text, int16_t x, int16_t y,
                                     int16_t width) {
  return {id, ControlKind::RadioButton, text, x, y, width, 10, StyleGroupStart};
}
constexpr ControlTemplate Radio(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::RadioButton, text, x, y, width, 10, StyleNone};
}
constexpr ControlTemplate Edit(int id, int16_t x, int16_t y, int16_t width,
                               uint8_t style = StyleNone) {
  return {
      id, ControlKind::Edit, "", x, y, width, 14, static_cast<uint8_t>(StyleGroupStart | style)};
}
constexpr ControlTemplate Digits(int id, int16_t x, int16_t y, int16_t width = 40) {
  return Edit(id, x, y, width, StyleDigitsOnly);
}
constexpr ControlTemplate Label(int id, const char* text, int16_t x, int16_t y, int16_t width) {
  return {id, ControlKind::Label, text, x, y, width, 8, StyleGroupStart};
}
constexpr ControlTemplate Text(const char* text, int16_t x, int16_t y, int16_t width) {
  return Label(kUnaddressedControl, text, x, y, width);
}
constexpr ControlTemplate Group(int id, const char* text, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
  return {id, ControlKind::GroupBox, text, x, y, width, height, StyleGroupStart};
}
constexpr ControlTemplate Frame(const char* text, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
  return Group(kUnaddressedControl, text, x, y, width, height);
}

}  // namespace template_controls
