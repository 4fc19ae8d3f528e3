/*
 * Pins down how dialog text is read as 32-bit numbers and written back. Tables list texts with the
 * value expected, or nullopt where the text must be refused, and a last test sends boundary values
 * through both directions.
 */
#include "dialogs/dialog_numbers.h"

#include <gtest/gtest.h>

#include <optional>

// One past the maximum, 4294967296, must be refused and not wrap to 0. Signs are refused too, even
// in "+1".
TEST(DialogNumbers, UnsignedText) {
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"0", 0u},
      {"42", 42u},
      {"  7 ", 7u},
      {"007", 7u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"12abc", std::nullopt},
      {"abc", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseUnsigned(text), expected) << text;
}

// The range is lopsided: 2147483648 fits only with a minus sign.
TEST(DialogNumbers, SignedText) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"0", 0},
      {"-100", -100},
      {"+25", 25},
      {" -7 ", -7},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"", std::nullopt},
      {"5x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseSigned(text), expected) << text;
}

TEST(DialogNumbers, TextReadsBackAsTheSameNumber) {
  for (const uint32_t value : {0u, 1u, 65535u, 4294967295u}) {
    EXPECT_EQ(ParseUnsigned(UnsignedText(value)), value);
  }
  for (const int32_t value : {INT32_MIN, -1, 0, 255, INT32_MAX}) {
    EXPECT_EQ(ParseSigned(SignedText(value)), value);
  }
}
