// The comb test of comb_map.cpp on 16 pixels at a time.
#include "filters/deinterlace/comb_map.h"
#include "platform/sse2.h"

namespace {

// Per byte, nonzero where `middle` stands out from both neighbours by more than `threshold`
// on the same side: the saturated differences beyond the threshold are both nonzero.
inline __m128i CombedBytes(__m128i above, __m128i middle, __m128i below, __m128i threshold) {
  const __m128i upward = _mm_min_epu8(_mm_subs_epu8(_mm_subs_epu8(middle, above), threshold),
                                      _mm_subs_epu8(_mm_subs_epu8(middle, below), threshold));
  const __m128i downward = _mm_min_epu8(_mm_subs_epu8(_mm_subs_epu8(above, middle), threshold),
                                        _mm_subs_epu8(_mm_subs_epu8(below, middle), threshold));
  return _mm_or_si128(upward, downward);
}

// All bits set in the 32-bit lanes of the four pixels that comb in B, G or R, clear elsewhere.
inline __m128i CombedPixels(const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                            __m128i threshold) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i bytes = _mm_and_si128(
      CombedBytes(sse2::Load(above), sse2::Load(middle), sse2::Load(below), threshold), colour);
  return _mm_cmpeq_epi32(bytes, _mm_setzero_si128());  // set where clean
}

}  // namespace

void MarkCombedRgb32Sse2(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                         const uint8_t* below, int32_t pixels, uint8_t threshold) {
  const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
  const __m128i one = _mm_set1_epi8(1);
  int32_t x = 0;
  for (; x + 16 <= pixels; x += 16) {
    const int32_t i = 4 * x;
    __m128i clean[4];
    for (int k = 0; k < 4; ++k)
      clean[k] = CombedPixels(above + i + 16 * k, middle + i + 16 * k, below + i + 16 * k, t);
    const __m128i packed =
        _mm_packs_epi16(_mm_packs_epi32(clean[0], clean[1]), _mm_packs_epi32(clean[2], clean[3]));
    sse2::Store(map + x, _mm_add_epi8(packed, one));  // -1 (clean) + 1 = 0, 0 + 1 = 1
  }
  for (; x + 4 <= pixels; x += 4) {
    const int32_t i = 4 * x;
    const __m128i clean =
        _mm_packs_epi32(CombedPixels(above + i, middle + i, below + i, t), _mm_setzero_si128());
    sse2::Store4(map + x, _mm_add_epi8(_mm_packs_epi16(clean, clean), one));
  }
  MarkCombedRgb32(map + x, above + 4 * x, middle + 4 * x, below + 4 * x, pixels - x, threshold);
}
