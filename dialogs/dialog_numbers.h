// Edit-field text read as numbers the way a dialog manager reads items as integers: blanks
// around the number are allowed, anything else makes the text "not a number" (so the setting
// keeps its value), and so does a value beyond 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal digits only; no sign.
std::optional<uint32_t> ParseUnsigned(std::string_view text);
// An optional '-' or '+' followed by decimal digits, within the signed 32-bit range.
std::optional<int32_t> ParseSigned(std::string_view text);

std::string UnsignedText(uint32_t value);
std::string SignedText(int32_t value);
