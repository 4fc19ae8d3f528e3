// The plain rows of IVTC's field measurements.
#include "filters/telecine/ivtc_kernels.h"

namespace {

// Plain per-row arithmetic behind the weave and field measurements. DifferenceRow writes the
// masked differences of two rows, and SumRow adds up such a row under a combing mark row.
// FieldDifferenceRow sums the same masked differences directly, without storing them.
inline uint8_t MaskedDifference(uint8_t x, uint8_t y) {
  return static_cast<uint8_t>((x > y ? x - y : y - x) & 0xFC);
}

}  // namespace

void DifferenceRow(uint8_t* out, const uint8_t* row, const uint8_t* next, int32_t pixels) {
  for (int32_t x = 0; x < pixels; ++x) {
    const int32_t i = 4 * x;
    out[i] = MaskedDifference(row[i], next[i]);
    out[i + 1] = MaskedDifference(row[i + 1], next[i + 1]);
    out[i + 2] = MaskedDifference(row[i + 2], next[i + 2]);
    out[i + 3] = 0;
  }
}

DifferenceRowSums SumRow(const uint8_t* difference, const uint8_t* marks, uint8_t* combPicture,
                         int32_t pixels) {
  DifferenceRowSums sums{0, 0, 0};
  for (int32_t x = 0; x < pixels; ++x) {
    const uint8_t* p = difference + 4 * x;
    // Marks must be 0 or 1: subtracting from zero turns 1 into 0xFFFFFFFF, which keeps the whole
    // sum, and 0 into 0, which drops it. Another value such as 2 would clear low bits.
    const uint32_t keep = 0u - marks[x];
    sums.total += uint32_t{p[0]} + p[1] + p[2] + p[3];
    sums.comb += (uint32_t{p[0]} + p[1] + p[2]) & keep;
    sums.bright += uint32_t{p[0] >= 128} + (p[1] >= 128) + (p[2] >= 128);
    if (combPicture)
      for (int b = 0; b < 4; ++b)
        combPicture[4 * x + b] = static_cast<uint8_t>(p[b] & static_cast<uint8_t>(keep));
  }
  return sums;
}

uint32_t FieldDifferenceRow(const uint8_t* a, const uint8_t* b, int32_t pixels) {
  uint32_t sum = 0;
  for (int32_t p = 0; p < 4 * pixels; p += 4)
    sum += uint32_t{MaskedDifference(a[p], b[p])} + MaskedDifference(a[p + 1], b[p + 1]) +
           MaskedDifference(a[p + 2], b[p + 2]);
  return sum;
}
