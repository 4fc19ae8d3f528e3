// The rounded division of the VHS weighted means as a table: T(S) = ⌊S / D + 1/2⌋ (floor, also
// for negative S) for |S| ≤ largest · D, and ±largest beyond, over the sums lowest to highest.
#pragma once

#include <cstdint>

// ⌊s / d + 1/2⌋ for d > 0.
constexpr int32_t RoundedQuotient(int32_t s, int32_t d) {
  const int32_t n = 2 * s + d;
  const int32_t q = n / (2 * d);
  return (n % (2 * d) != 0 && n < 0) ? q - 1 : q;
}

// Fills table[S - lowest] for every S from lowest to highest.
template <typename Entry>
void FillDivisionTable(Entry* table, int32_t lowest, int32_t highest, int32_t divisor,
                       int32_t largest) {
  for (int32_t s = lowest; s <= highest; ++s) {
    int32_t value = RoundedQuotient(s, divisor);
    if (s > largest * divisor) value = largest;
    if (s < -largest * divisor) value = -largest;
    table[s - lowest] = static_cast<Entry>(value);
  }
}

// The 8-bit table of VHS I and VHS II: sums 0 to 2805 (255 · 11), for divisor K + 3.
constexpr int32_t kByteDivisionTableSize = 2806;
struct ByteDivisionTable {
  uint8_t entry[kByteDivisionTableSize];
  void Build(int32_t divisor) {
    FillDivisionTable(entry, 0, kByteDivisionTableSize - 1, divisor, 255);
  }
  uint8_t operator[](int32_t sum) const { return entry[sum]; }
};
