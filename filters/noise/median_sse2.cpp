// Sixteen neighbouring outputs at once, with the same min/max programs as the plain routines,
// so the results are the same byte for byte; rows narrower than a block take the plain spans.
#include <emmintrin.h>

#include "filters/noise/median_kernels.h"
#include "filters/noise/median_networks.h"
#include "platform/sse2.h"

namespace {

struct Sse2Lanes {
  using Value = __m128i;
  static Value Min(Value a, Value b) { return _mm_min_epu8(a, b); }
  static Value Max(Value a, Value b) { return _mm_max_epu8(a, b); }
};

using sse2::Load;
using sse2::Store;

// MedianDecision on sixteen samples: keep where |median - sample| <= threshold.
inline __m128i Decide(__m128i sample, __m128i median, __m128i threshold, __m128i mark) {
  const __m128i difference = sse2::AbsDiff(sample, median);
  const __m128i keep = _mm_cmpeq_epi8(_mm_subs_epu8(difference, threshold), _mm_setzero_si128());
  const __m128i replacement = _mm_or_si128(median, mark);
  return _mm_or_si128(_mm_and_si128(keep, sample), _mm_andnot_si128(keep, replacement));
}

template <int Radius>
void SortColumns(const MedianRow& row) {
  constexpr int n = 2 * Radius + 1;
  if (row.width < 16) {
    SortMedianColumns(row, 0, row.width);
    return;
  }
  auto block = [&](int32_t x) {
    __m128i v[n];
    for (int r = 0; r < n; ++r) v[r] = Load(row.top + r * row.pitch + x);
    if constexpr (n == 3) {
      SortColumn3<Sse2Lanes>(v);
    } else {
      SortColumn5<Sse2Lanes>(v);
    }
    for (int r = 0; r < n; ++r) Store(row.scratch + r * row.width + x, v[r]);
  };
  // The last block overlaps the one before it: sorting columns again gives the same ranks.
  int32_t x = 0;
  for (; x + 16 <= row.width; x += 16) block(x);
  if (x < row.width) block(row.width - 16);
}

template <int Shape, int Radius>
void Row(const MedianRow& row) {
  constexpr int n = 2 * Radius + 1;
  constexpr int32_t rx = Shape == MedianVertical ? 0 : Radius;
  if (row.width < 2 * rx + 1) return;
  if constexpr (Shape == MedianSquare) SortColumns<Radius>(row);
  const uint8_t* centre = row.top + (Shape == MedianHorizontal ? 0 : Radius * row.pitch);
  const __m128i threshold = _mm_set1_epi8(static_cast<char>(row.threshold));
  const __m128i mark = row.test ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  const int32_t end = row.width - rx;
  if (end - rx < 16) {
    if constexpr (Radius == 1) {
      MedianSpanRadius1(row, Shape, rx, end);
    } else {
      MedianSpanRadius2(row, Shape, rx, end);
    }
    return;
  }
  auto block = [&](int32_t x) {
    __m128i median;
    if constexpr (Shape == MedianSquare) {
      __m128i v[n * n];
      for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) v[c * n + r] = Load(row.scratch + r * row.width + x - rx + c);
      if constexpr (Radius == 1) {
        median = MiddleOfSortedColumns3x3<Sse2Lanes>(v);
      } else {
        median = MiddleOfSortedColumns5x5<Sse2Lanes>(v);
      }
    } else {
      __m128i v[n];
      for (int i = 0; i < n; ++i)
        v[i] = Shape == MedianHorizontal ? Load(row.top + x - Radius + i)
                                         : Load(row.top + i * row.pitch + x);
      if constexpr (Radius == 1) {
        median = MiddleOf3<Sse2Lanes>(v);
      } else {
        median = MiddleOf5<Sse2Lanes>(v);
      }
    }
    Store(row.out + x, Decide(Load(centre + x), median, threshold, mark));
  };
  // The output row is not read, so the last block may overlap the one before it.
  int32_t x = rx;
  for (; x + 16 <= end; x += 16) block(x);
  if (x < end) block(end - 16);
}

}  // namespace

void FillSse2MedianKernels(MedianKernels& kernels) {
  kernels.radius1[MedianSquare] = &Row<MedianSquare, 1>;
  kernels.radius1[MedianHorizontal] = &Row<MedianHorizontal, 1>;
  kernels.radius1[MedianVertical] = &Row<MedianVertical, 1>;
  kernels.radius2[MedianSquare] = &Row<MedianSquare, 2>;
  kernels.radius2[MedianHorizontal] = &Row<MedianHorizontal, 2>;
  kernels.radius2[MedianVertical] = &Row<MedianVertical, 2>;
}
