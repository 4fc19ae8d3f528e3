// SSE2 routines of Deinterlace II: the rebuild in 16-bit lanes (its sums stay within -1020 and
// 5108), shifted arithmetically and packed with unsigned saturation, which is the clamp.
#include <emmintrin.h>

#include "filters/deinterlace/deinterlace_ii_kernels.h"

namespace {

inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// floor((a + b) / 2): the rounding average minus the bit it rounded up.
inline __m128i AverageDown(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// The rebuild of eight bytes widened to 16 bits (`widen` takes the low or high half).
template <class Widen>
inline __m128i Rebuild8(const RebuildRows& r, int32_t i, Widen widen) {
  const __m128i spatial = _mm_add_epi16(widen(LoadU(r.above + i)), widen(LoadU(r.below + i)));
  const __m128i centre = _mm_add_epi16(widen(LoadU(r.previous + i)), widen(LoadU(r.next + i)));
  const __m128i outer =
      _mm_add_epi16(_mm_add_epi16(widen(LoadU(r.previousUp + i)), widen(LoadU(r.previousDown + i))),
                    _mm_add_epi16(widen(LoadU(r.nextUp + i)), widen(LoadU(r.nextDown + i))));
  const __m128i v = _mm_add_epi16(
      _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(spatial, 3), _mm_slli_epi16(centre, 1)), outer),
      _mm_set1_epi16(8));
  return _mm_srai_epi16(v, 4);
}

inline __m128i Rebuild16(const RebuildRows& r, int32_t i) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = Rebuild8(r, i, [zero](__m128i x) { return _mm_unpacklo_epi8(x, zero); });
  const __m128i high = Rebuild8(r, i, [zero](__m128i x) { return _mm_unpackhi_epi8(x, zero); });
  return _mm_packus_epi16(low, high);
}

// The fourth byte of every 4-byte group from `x`, the others from `v`.
inline __m128i KeepX(__m128i v, __m128i x) {
  const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  return _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, x));
}

template <bool kKeepX>
void Rebuild(uint8_t* out, const RebuildRows& rows, int32_t bytes) {
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = Rebuild16(rows, i);
    StoreU(out + i, kKeepX ? KeepX(v, LoadU(rows.above + i)) : v);
  }
  RebuildSpan(out, rows, i, bytes, kKeepX);
}

template <bool kKeepX>
void Blend(uint8_t* out, const uint8_t* row, const uint8_t* below, int32_t bytes) {
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = LoadU(row + i);
    const __m128i v = AverageDown(a, LoadU(below + i));
    StoreU(out + i, kKeepX ? KeepX(v, a) : v);
  }
  BlendSpan(out, row, below, i, bytes, kKeepX);
}

}  // namespace

void InitDeinterlaceIIKernelsSse2(DeinterlaceIIKernels& kernels) {
  kernels.blend = &Blend<false>;
  kernels.blendKeepX = &Blend<true>;
  kernels.rebuild = &Rebuild<false>;
  kernels.rebuildKeepX = &Rebuild<true>;
}
