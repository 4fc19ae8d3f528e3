// Thirty-two neighbouring outputs at once, with the same min/max programs as the plain and SSE2
// routines, so the results are the same byte for byte; rows narrower than a block take the
// plain spans.
#include <immintrin.h>

#include "filters/noise/median_kernels.h"
#include "filters/noise/median_networks.h"

namespace {

struct Avx2Lanes {
  using Value = __m256i;
  static Value Min(Value a, Value b) { return _mm256_min_epu8(a, b); }
  static Value Max(Value a, Value b) { return _mm256_max_epu8(a, b); }
};

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// MedianDecision on thirty-two samples: keep where |median - sample| <= threshold.
inline __m256i Decide(__m256i sample, __m256i median, __m256i threshold, __m256i mark) {
  const __m256i difference =
      _mm256_or_si256(_mm256_subs_epu8(sample, median), _mm256_subs_epu8(median, sample));
  const __m256i keep =
      _mm256_cmpeq_epi8(_mm256_subs_epu8(difference, threshold), _mm256_setzero_si256());
  const __m256i replacement = _mm256_or_si256(median, mark);
  return _mm256_blendv_epi8(replacement, sample, keep);
}

template <int Radius>
void SortColumns(const MedianRow& row) {
  constexpr int n = 2 * Radius + 1;
  if (row.width < 32) {
    SortMedianColumns(row, 0, row.width);
    return;
  }
  auto block = [&](int32_t x) {
    __m256i v[n];
    for (int r = 0; r < n; ++r) v[r] = Load(row.top + r * row.pitch + x);
    if constexpr (n == 3) {
      SortColumn3<Avx2Lanes>(v);
    } else {
      SortColumn5<Avx2Lanes>(v);
    }
    for (int r = 0; r < n; ++r) Store(row.scratch + r * row.width + x, v[r]);
  };
  // The last block overlaps the one before it: sorting columns again gives the same ranks.
  int32_t x = 0;
  for (; x + 32 <= row.width; x += 32) block(x);
  if (x < row.width) block(row.width - 32);
}

template <int Shape, int Radius>
void Row(const MedianRow& row) {
  constexpr int n = 2 * Radius + 1;
  constexpr int32_t rx = Shape == MedianVertical ? 0 : Radius;
  if (row.width < 2 * rx + 1) return;
  if constexpr (Shape == MedianSquare) SortColumns<Radius>(row);
  const uint8_t* centre = row.top + (Shape == MedianHorizontal ? 0 : Radius * row.pitch);
  const __m256i threshold = _mm256_set1_epi8(static_cast<char>(row.threshold));
  const __m256i mark = row.test ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
  const int32_t end = row.width - rx;
  if (end - rx < 32) {
    if constexpr (Radius == 1) {
      MedianSpanRadius1(row, Shape, rx, end);
    } else {
      MedianSpanRadius2(row, Shape, rx, end);
    }
    return;
  }
  auto block = [&](int32_t x) {
    __m256i median;
    if constexpr (Shape == MedianSquare) {
      __m256i v[n * n];
      for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) v[c * n + r] = Load(row.scratch + r * row.width + x - rx + c);
      if constexpr (Radius == 1) {
        median = MiddleOfSortedColumns3x3<Avx2Lanes>(v);
      } else {
        median = MiddleOfSortedColumns5x5<Avx2Lanes>(v);
      }
    } else {
      __m256i v[n];
      for (int i = 0; i < n; ++i)
        v[i] = Shape == MedianHorizontal ? Load(row.top + x - Radius + i)
                                         : Load(row.top + i * row.pitch + x);
      if constexpr (Radius == 1) {
        median = MiddleOf3<Avx2Lanes>(v);
      } else {
        median = MiddleOf5<Avx2Lanes>(v);
      }
    }
    Store(row.out + x, Decide(Load(centre + x), median, threshold, mark));
  };
  // The output row is not read, so the last block may overlap the one before it.
  int32_t x = rx;
  for (; x + 32 <= end; x += 32) block(x);
  if (x < end) block(end - 32);
}

}  // namespace

void FillAvx2MedianKernels(MedianKernels& kernels) {
  kernels.radius1[MedianSquare] = &Row<MedianSquare, 1>;
  kernels.radius1[MedianHorizontal] = &Row<MedianHorizontal, 1>;
  kernels.radius1[MedianVertical] = &Row<MedianVertical, 1>;
  kernels.radius2[MedianSquare] = &Row<MedianSquare, 2>;
  kernels.radius2[MedianHorizontal] = &Row<MedianHorizontal, 2>;
  kernels.radius2[MedianVertical] = &Row<MedianVertical, 2>;
}
