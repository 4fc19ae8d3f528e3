/*
 * Formats settings text into bounded buffers and reads script arguments with defaults: a missing
 * or wrongly typed argument gives 0 or an empty path, not an error.
 */
#include "frame/settings_text.h"

#include <cstdarg>
#include <cstdio>

void FormatSettings(char* buffer, int capacity, const char* format, ...) {
  if (capacity <= 0) return;
  va_list values;
  va_start(values, format);
  // Longer text is cut and still terminated: capacity 80 keeps 79 characters.
  std::vsnprintf(buffer, static_cast<size_t>(capacity), format, values);
  va_end(values);
}

EscapedPath EscapePath(const char* path) {
  // The reserve of two covers a doubled backslash begun at 297 characters: it ends at 299, leaving
  // the last byte for the terminator.
  constexpr size_t kLimit = kEscapedPathCapacity - 2;  // 298 characters
  EscapedPath out{};
  size_t written = 0;
  for (const char* c = path; *c != '\0' && written < kLimit; ++c) {
    if (*c == '\\') {
      out.text[written++] = '\\';
      out.text[written++] = '\\';
    } else {
      out.text[written++] = *c;
    }
  }
  out.text[written] = '\0';
  return out;
}

int32_t ScriptInt(const ScriptValue* arguments, int count, int index) {
  if (index >= count || arguments[index].type != ScriptValue::Int) return 0;
  return arguments[index].value.i;
}

bool ScriptFlag(const ScriptValue* arguments, int count, int index) {
  return ScriptInt(arguments, count, index) != 0;
}

uint8_t ScriptLow8(const ScriptValue* arguments, int count, int index) {
  // Keeps the low bits without clamping: 300 becomes 44 and -1 becomes 255.
  return static_cast<uint8_t>(ScriptInt(arguments, count, index));
}

uint16_t ScriptLow16(const ScriptValue* arguments, int count, int index) {
  return static_cast<uint16_t>(ScriptInt(arguments, count, index));
}

void ScriptPath(const ScriptValue* arguments, int count, int index, char* field) {
  field[0] = '\0';
  if (index >= count || arguments[index].type != ScriptValue::String) return;
  char** text = arguments[index].value.s;
  // The value is a pointer to a text pointer, so both levels are checked.
  if (text == nullptr || *text == nullptr) return;
  size_t length = 0;
  while (length < kPathFieldSize - 1 && (*text)[length] != '\0') {
    field[length] = (*text)[length];
    ++length;
  }
  field[length] = '\0';
}
