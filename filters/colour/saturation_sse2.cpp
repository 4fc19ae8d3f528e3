#include <emmintrin.h>

#include <cstring>

#include "filters/colour/saturation_kernels.h"

namespace {

// One pixel's four 32-bit sums (B', G', R', X') before the shift.
inline __m128i ColourSums(const uint8_t* pixel, const SaturationTables& t) {
  const uint8_t b = pixel[0], g = pixel[1], r = pixel[2];
  return _mm_setr_epi32(t.k[6][r] + t.k[7][g] + t.k[8][b] + t.blueOffset,
                        t.k[3][r] + t.k[4][g] + t.k[5][b] + t.greenOffset,
                        t.k[0][r] + t.k[1][g] + t.k[2][b] + t.redOffset, 0);
}

inline __m128i GreySums(const uint8_t* pixel, const SaturationTables& t) {
  const int32_t sum = t.k[0][pixel[2]] + t.k[1][pixel[1]] + t.k[2][pixel[0]] + t.lumaOffset;
  return _mm_setr_epi32(sum, sum, sum, 0);
}

// Shifts two pixels' sums and clips them to bytes through the saturating packs.
inline void StorePair(__m128i first, __m128i second, uint8_t* destination) {
  const __m128i words = _mm_packs_epi32(_mm_srai_epi32(first, 6), _mm_srai_epi32(second, 6));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packus_epi16(words, words));
}

}  // namespace

void SaturationRgbColourRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                                const SaturationTables& tables) {
  int32_t x = 0;
  for (; x + 2 <= n; x += 2)
    StorePair(ColourSums(source + 4 * x, tables), ColourSums(source + 4 * x + 4, tables),
              destination + 4 * x);
  SaturationRgbColourRow(source + 4 * x, destination + 4 * x, n - x, tables);
}

void SaturationRgbGreyRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                              const SaturationTables& tables) {
  int32_t x = 0;
  for (; x + 2 <= n; x += 2)
    StorePair(GreySums(source + 4 * x, tables), GreySums(source + 4 * x + 4, tables),
              destination + 4 * x);
  SaturationRgbGreyRow(source + 4 * x, destination + 4 * x, n - x, tables);
}
