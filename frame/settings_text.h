// Settings lines and script lines, and reading script-method arguments into settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/plugin_records.h"

// The one writer of settings and script lines: printf-style, never more than `capacity` bytes,
// always ending with a zero when capacity > 0 (a longer text is cut to capacity - 1 characters).
void FormatSettings(char* buffer, int capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// A stored path as the script line shows it: every backslash doubled, characters taken while
// fewer than 298 are written (so at most 299: a backslash taken at 297 still becomes two).
constexpr size_t kEscapedPathCapacity = 300;
struct EscapedPath {
  char text[kEscapedPathCapacity];
};
EscapedPath EscapePath(const char* path);

// The path field of a filter: at most 254 characters and a terminating zero.
constexpr size_t kPathFieldSize = 255;

// Argument readers. A missing or mistyped argument reads as 0 / an empty path.
int32_t ScriptInt(const ScriptValue* arguments, int count, int index);
bool ScriptFlag(const ScriptValue* arguments, int count, int index);
uint8_t ScriptLow8(const ScriptValue* arguments, int count, int index);
uint16_t ScriptLow16(const ScriptValue* arguments, int count, int index);
// Copies a string argument into a path field of kPathFieldSize bytes; a longer path is cut to
// its first 254 characters.
void ScriptPath(const ScriptValue* arguments, int count, int index, char* field);
