/*
 * Measures how well two fields fit together as one frame. MeasureWeave interleaves their rows,
 * builds a difference picture and a comb map, filters the map and only then sums the differences
 * under it. FieldDifference compares two fields row by row, and WindowFor works out how many lines
 * to leave out and how many field rows remain. The row work goes through the kernel table, and the
 * pictures live in buffers the caller lends.
 */
#include "filters/telecine/ivtc_measure.h"

#include <cmath>
#include <cstring>

#include "filters/deinterlace/comb_map.h"

namespace {

// Even woven rows come from a and odd ones from b, without a copy: k = 5 is row 2 of b.
inline const uint8_t* WovenRow(FieldRows a, FieldRows b, int32_t k) {
  const FieldRows& field = (k % 2 == 0) ? a : b;
  return field.first + field.pitch * (k / 2);
}

}  // namespace

WeaveResult MeasureWeave(FieldRows a, FieldRows b, int32_t width, int32_t fieldRows,
                         uint8_t threshold, const WeaveWork& work, const WeaveExtras& extras,
                         const IvtcKernels& kernels) {
  WeaveResult result;
  if (width <= 0 || fieldRows <= 0) return result;
  const int32_t rows = 2 * fieldRows;
  const auto rowBytes = static_cast<size_t>(4) * static_cast<size_t>(width);
  const int32_t stride = CombMapStride(width);
  const auto mapBytes = static_cast<size_t>(stride);

  for (int32_t k = 0; k + 1 < rows; ++k)
    kernels.differenceRow(work.difference + rowBytes * k, WovenRow(a, b, k), WovenRow(a, b, k + 1),
                          width);
  // The last woven row has no row after it: it repeats the difference of the last pair.
  std::memcpy(work.difference + rowBytes * (rows - 1), work.difference + rowBytes * (rows - 2),
              rowBytes);

  // The first and last woven rows lack a neighbour on one side, so their map rows are cleared
  // instead of computed.
  std::memset(work.map, 0, mapBytes);
  for (int32_t k = 1; k + 1 < rows; ++k)
    kernels.combRow(work.map + mapBytes * k, WovenRow(a, b, k - 1), WovenRow(a, b, k),
                    WovenRow(a, b, k + 1), width, threshold);
  std::memset(work.map + mapBytes * (rows - 1), 0, mapBytes);
  // Has to come between marking and summing, as the sums below read the map.
  FilterCombMap(work.map, work.cleaned, width, rows, stride);

  for (int32_t k = 0; k < rows; ++k) {
    const uint8_t* difference = work.difference + rowBytes * k;
    uint8_t* comb = extras.combPicture ? extras.combPicture + rowBytes * k : nullptr;
    const DifferenceRowSums sums = kernels.sumRow(difference, work.map + mapBytes * k, comb, width);
    // Even rows hold the difference between row i of a and row i of b, so total takes each such
    // pair once. Odd rows, the repeated last one among them, are left out of it.
    if (k % 2 == 0) result.total += sums.total;
    result.comb += sums.comb;
    result.bright += sums.bright;
  }
  if (extras.histogram) {
    uint32_t counts[256] = {};
    for (int32_t k = 0; k < rows; ++k) {
      const uint8_t* difference = work.difference + rowBytes * k;
      for (int32_t x = 0; x < width; ++x) {
        ++counts[difference[4 * x]];
        ++counts[difference[4 * x + 1]];
        ++counts[difference[4 * x + 2]];
      }
    }
    // Running down from 255 turns the counts into the number of bytes that are at least v: two
    // bytes of 252 and three of 128 give 2 at v = 200 and 5 at v = 100.
    uint32_t atLeast = 0;
    for (int v = 255; v >= 0; --v) {
      atLeast += counts[v];
      extras.histogram[v] = atLeast;
    }
  }
  return result;
}

uint64_t FieldDifference(FieldRows a, FieldRows b, int32_t width, int32_t rows,
                         const IvtcKernels& kernels) {
  uint64_t total = 0;
  for (int32_t i = 0; i < rows; ++i)
    total += kernels.fieldDifferenceRow(a.first + a.pitch * i, b.first + b.pitch * i, width);
  return total;
}

AnalysisWindow WindowFor(int32_t height, uint8_t linesRemoved, bool largeFrame) {
  int32_t lines = linesRemoved;
  if (largeFrame) {
    // Scales the lines to a picture 480 high, rounded to the nearest: 20 lines at height 1080
    // become 9, which leaves (480 - 36) / 2 = 222 field rows.
    lines = static_cast<int32_t>(std::floor(480.0 / height * linesRemoved + 0.5));
    height = 480;
  }
  // Each field loses twice `lines` rows. A cut that leaves nothing gives 0, for which MeasureWeave
  // returns its initial result.
  const int32_t fieldRows = (height - 4 * lines) / 2;
  return {lines, fieldRows > 0 ? fieldRows : 0};
}
