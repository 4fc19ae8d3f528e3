// The comb test of comb_map.cpp on 8 pixels at a time.
#include <immintrin.h>

#include "filters/deinterlace/comb_map.h"

namespace {

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Per byte, nonzero where `middle` stands out from both neighbours by more than `threshold`
// on the same side: the saturated differences beyond the threshold are both nonzero.
inline __m256i CombedBytes(__m256i above, __m256i middle, __m256i below, __m256i threshold) {
  const __m256i upward =
      _mm256_min_epu8(_mm256_subs_epu8(_mm256_subs_epu8(middle, above), threshold),
                      _mm256_subs_epu8(_mm256_subs_epu8(middle, below), threshold));
  const __m256i downward =
      _mm256_min_epu8(_mm256_subs_epu8(_mm256_subs_epu8(above, middle), threshold),
                      _mm256_subs_epu8(_mm256_subs_epu8(below, middle), threshold));
  return _mm256_or_si256(upward, downward);
}

}  // namespace

void MarkCombedRgb32Avx2(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                         const uint8_t* below, int32_t pixels, uint8_t threshold) {
  const __m256i t = _mm256_set1_epi8(static_cast<char>(threshold));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  for (; x + 8 <= pixels; x += 8) {
    const int32_t i = 4 * x;
    const __m256i bytes = _mm256_and_si256(
        CombedBytes(Load(above + i), Load(middle + i), Load(below + i), t), colour);
    // All bits set in the lanes of clean pixels; packed within each half to 4 bytes apiece.
    const __m256i clean = _mm256_cmpeq_epi32(bytes, _mm256_setzero_si256());
    const __m256i words = _mm256_packs_epi32(clean, clean);
    const __m256i marks = _mm256_packs_epi16(words, words);
    const __m128i both =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(marks), _mm256_extracti128_si256(marks, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(map + x),
                     _mm_add_epi8(both, _mm_set1_epi8(1)));  // -1 (clean) + 1 = 0, 0 + 1 = 1
  }
  MarkCombedRgb32(map + x, above + 4 * x, middle + 4 * x, below + 4 * x, pixels - x, threshold);
}
