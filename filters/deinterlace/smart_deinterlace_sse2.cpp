// Vector routines of Smart Deinterlace: four pixels per register. The comb test uses
// saturating differences: a byte stands out upward when both of its differences above its
// neighbours exceed the threshold, downward likewise, and a pixel is combed when any of its
// three colour bytes stands out.
#include <emmintrin.h>

#include <cstring>

#include "filters/deinterlace/comb_map.h"
#include "filters/deinterlace/smart_deinterlace_kernels.h"
#include "platform/sse2.h"

namespace {

using sse2::Load;
using sse2::Store;

// All ones in the 32-bit lanes of pixels that are not combed, zero in the others.
inline __m128i NotCombed(__m128i above, __m128i row, __m128i below, __m128i threshold) {
  const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
  const __m128i up = _mm_min_epu8(_mm_subs_epu8(row, above), _mm_subs_epu8(row, below));
  const __m128i down = _mm_min_epu8(_mm_subs_epu8(above, row), _mm_subs_epu8(below, row));
  const __m128i out = _mm_or_si128(_mm_subs_epu8(up, threshold), _mm_subs_epu8(down, threshold));
  return _mm_cmpeq_epi32(_mm_and_si128(out, colours), _mm_setzero_si128());
}

// Map bytes (0 or 1) of 16 pixels from the lanes of four NotCombed results.
inline __m128i MapBytes(__m128i p0, __m128i p1, __m128i p2, __m128i p3) {
  const __m128i flags = _mm_packs_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
  return _mm_andnot_si128(flags, _mm_set1_epi8(1));
}

// Each of four map bytes spread over its pixel's four bytes, all ones where the map is 0.
inline __m128i KeepMask(__m128i mapBytes) {
  const __m128i spread = _mm_unpacklo_epi16(_mm_unpacklo_epi8(mapBytes, mapBytes),
                                            _mm_unpacklo_epi8(mapBytes, mapBytes));
  return _mm_cmpeq_epi8(spread, _mm_setzero_si128());
}

inline __m128i Choose(__m128i keep, __m128i source, __m128i blend) {
  return _mm_or_si128(_mm_and_si128(keep, source), _mm_andnot_si128(keep, blend));
}

}  // namespace

void SmartPassRoundUpSse2(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                          const uint8_t* below, int32_t pixels, uint8_t threshold) {
  const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
  int32_t x = 0;
  for (; x + 16 <= pixels; x += 16) {
    __m128i flags[4];
    for (int k = 0; k < 4; ++k) {
      const int32_t i = 4 * x + 16 * k;
      const __m128i a = Load(above + i), v = Load(row + i), b = Load(below + i);
      Store(blend + i, _mm_avg_epu8(v, b));
      flags[k] = NotCombed(a, v, b, t);
    }
    Store(map + x, MapBytes(flags[0], flags[1], flags[2], flags[3]));
  }
  for (; x + 4 <= pixels; x += 4) {
    const int32_t i = 4 * x;
    const __m128i a = Load(above + i), v = Load(row + i), b = Load(below + i);
    Store(blend + i, _mm_avg_epu8(v, b));
    const __m128i flags = NotCombed(a, v, b, t);
    const int32_t bytes = _mm_cvtsi128_si32(MapBytes(flags, flags, flags, flags));
    std::memcpy(map + x, &bytes, 4);
  }
  SmartPassRoundUp(blend + 4 * x, map + x, above + 4 * x, row + 4 * x, below + 4 * x, pixels - x,
                   threshold);
}

void SmartBlendRoundUpSse2(uint8_t* blend, const uint8_t* row, const uint8_t* below,
                           int32_t pixels) {
  int32_t x = 0;
  for (; x + 4 <= pixels; x += 4)
    Store(blend + 4 * x, _mm_avg_epu8(Load(row + 4 * x), Load(below + 4 * x)));
  SmartBlendRoundUp(blend + 4 * x, row + 4 * x, below + 4 * x, pixels - x);
}

void SmartSelectSse2(uint8_t* out, const uint8_t* source, const uint8_t* blend, const uint8_t* map,
                     int32_t pixels) {
  int32_t x = 0;
  for (; x + 16 <= pixels; x += 16) {
    __m128i bytes = Load(map + x);
    for (int k = 0; k < 4; ++k) {
      const int32_t i = 4 * x + 16 * k;
      Store(out + i, Choose(KeepMask(bytes), Load(source + i), Load(blend + i)));
      bytes = _mm_srli_si128(bytes, 4);
    }
  }
  for (; x + 4 <= pixels; x += 4) {
    int32_t four;
    std::memcpy(&four, map + x, 4);
    const int32_t i = 4 * x;
    Store(out + i, Choose(KeepMask(_mm_cvtsi32_si128(four)), Load(source + i), Load(blend + i)));
  }
  SmartSelect(out + 4 * x, source + 4 * x, blend + 4 * x, map + x, pixels - x);
}
