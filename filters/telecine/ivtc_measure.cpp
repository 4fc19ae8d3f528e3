#include "filters/telecine/ivtc_measure.h"

#include <cmath>
#include <cstring>

#include "filters/deinterlace/comb_map.h"

namespace {

inline const uint8_t* WovenRow(FieldRows a, FieldRows b, int32_t k) {
  const FieldRows& field = (k % 2 == 0) ? a : b;
  return field.first + field.pitch * (k / 2);
}

inline uint8_t MaskedDifference(uint8_t x, uint8_t y) {
  return static_cast<uint8_t>((x > y ? x - y : y - x) & 0xFC);
}

void DifferenceRow(const uint8_t* row, const uint8_t* next, uint8_t* out, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const int32_t i = 4 * x;
    out[i] = MaskedDifference(row[i], next[i]);
    out[i + 1] = MaskedDifference(row[i + 1], next[i + 1]);
    out[i + 2] = MaskedDifference(row[i + 2], next[i + 2]);
    out[i + 3] = 0;
  }
}

}  // namespace

WeaveResult MeasureWeave(FieldRows a, FieldRows b, int32_t width, int32_t fieldRows,
                         uint8_t threshold, const WeaveWork& work, const WeaveExtras& extras) {
  WeaveResult result;
  if (width <= 0 || fieldRows <= 0) return result;
  const int32_t rows = 2 * fieldRows;
  const auto rowBytes = static_cast<size_t>(4) * static_cast<size_t>(width);
  const int32_t stride = CombMapStride(width);
  const auto mapBytes = static_cast<size_t>(stride);

  for (int32_t k = 0; k + 1 < rows; ++k)
    DifferenceRow(WovenRow(a, b, k), WovenRow(a, b, k + 1), work.difference + rowBytes * k, width);
  // The last woven row has no row after it: it repeats the difference of the last pair.
  std::memcpy(work.difference + rowBytes * (rows - 1), work.difference + rowBytes * (rows - 2),
              rowBytes);

  std::memset(work.map, 0, mapBytes);
  for (int32_t k = 1; k + 1 < rows; ++k)
    MarkCombedRgb32(work.map + mapBytes * k, WovenRow(a, b, k - 1), WovenRow(a, b, k),
                    WovenRow(a, b, k + 1), width, threshold);
  std::memset(work.map + mapBytes * (rows - 1), 0, mapBytes);
  FilterCombMap(work.map, work.cleaned, width, rows, stride);

  uint32_t counts[256] = {};
  for (int32_t k = 0; k < rows; ++k) {
    const uint8_t* difference = work.difference + rowBytes * k;
    const uint8_t* marks = work.map + mapBytes * k;
    // The fourth byte of every difference pixel is 0, so whole rows of bytes can be summed.
    uint32_t rowTotal = 0, rowComb = 0;
    for (size_t i = 0; i < rowBytes; ++i) rowTotal += difference[i];
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = difference + 4 * x;
      rowComb += (uint32_t{p[0]} + p[1] + p[2]) & (0u - marks[x]);
    }
    if (k % 2 == 0) result.total += rowTotal;
    result.comb += rowComb;
    if (extras.combPicture) {
      uint8_t* comb = extras.combPicture + rowBytes * k;
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t keep = static_cast<uint8_t>(0u - marks[x]);
        for (int b = 0; b < 4; ++b) comb[4 * x + b] = difference[4 * x + b] & keep;
      }
    }
    if (extras.histogram)
      for (int32_t x = 0; x < width; ++x) {
        ++counts[difference[4 * x]];
        ++counts[difference[4 * x + 1]];
        ++counts[difference[4 * x + 2]];
      }
  }
  if (extras.histogram) {
    uint32_t atLeast = 0;
    for (int v = 255; v >= 0; --v) {
      atLeast += counts[v];
      extras.histogram[v] = atLeast;
    }
  }
  return result;
}

uint64_t FieldDifference(FieldRows a, FieldRows b, int32_t width, int32_t rows) {
  uint64_t total = 0;
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* x = a.first + a.pitch * i;
    const uint8_t* y = b.first + b.pitch * i;
    uint32_t row = 0;
    for (int32_t p = 0; p < 4 * width; p += 4)
      row += uint32_t{MaskedDifference(x[p], y[p])} + MaskedDifference(x[p + 1], y[p + 1]) +
             MaskedDifference(x[p + 2], y[p + 2]);
    total += row;
  }
  return total;
}

AnalysisWindow WindowFor(int32_t height, uint8_t linesRemoved, bool largeFrame) {
  int32_t lines = linesRemoved;
  if (largeFrame) {
    lines = static_cast<int32_t>(std::floor(480.0 / height * linesRemoved + 0.5));
    height = 480;
  }
  const int32_t fieldRows = (height - 4 * lines) / 2;
  return {lines, fieldRows > 0 ? fieldRows : 0};
}
