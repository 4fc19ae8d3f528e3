/*
 * Turns edit-field text into 32-bit integers and back. Both parsers trim blanks and then share one
 * digit reader, which works in 64 bits and is given the largest magnitude allowed. Empty text, a
 * stray character or too large a value gives nullopt, never a clamped number.
 */
#include "dialogs/dialog_numbers.h"

#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Digits only, at least one; nullopt past `limit`.
std::optional<uint64_t> Digits(std::string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so value cannot overflow however long the text is: 4294967296 fails
    // at its last digit, while leading zeros do no harm.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<uint32_t> ParseUnsigned(std::string_view text) {
  const auto value = Digits(Trimmed(text), std::numeric_limits<uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

std::optional<int32_t> ParseSigned(std::string_view text) {
  text = Trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  // Blanks after the sign are not trimmed, so "- 5" is rejected.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  const auto value = Digits(text, limit);
  if (!value) return std::nullopt;
  // Negated in 64 bits because a magnitude of 2147483648 does not fit in int32_t.
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(*value)
                                       : static_cast<int64_t>(*value));
}

std::string UnsignedText(uint32_t value) { return std::to_string(value); }
std::string SignedText(int32_t value) { return std::to_string(value); }
