#include <immintrin.h>

#include "filters/colour/saturation_kernels.h"
#include "filters/colour/saturation_steps.h"

namespace {

__m256i Alternate16(int32_t even, int32_t odd) {
  return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(odd) << 16) |
                                                (static_cast<uint32_t>(even) & 0xFFFF)));
}

__m256i AlternateBytes(int32_t even, int32_t odd) {
  return _mm256_set1_epi16(static_cast<int16_t>((odd << 8) | even));
}

// The SSE2 routine's unclamped step on 32 bytes: the unpacks and the pack stay within each
// 128-bit half, so the bytes come back in their order.
template <bool kLifted>
int32_t MapUnclamped(const uint8_t* source, uint8_t* destination, int32_t n, const ByteMaps& maps) {
  const int32_t evenLift = LiftOf(maps.even), oddLift = LiftOf(maps.odd);
  const __m256i factor = Alternate16(maps.even.factor, maps.odd.factor);
  const __m256i offset =
      Alternate16(maps.even.offset + 100 * evenLift, maps.odd.offset + 100 * oddLift);
  const __m256i lift = Alternate16(evenLift, oddLift);
  const __m256i low = AlternateBytes(maps.even.low, maps.odd.low);
  const __m256i high = AlternateBytes(maps.even.high, maps.odd.high);
  const __m256i divide = _mm256_set1_epi16(5243), zero = _mm256_setzero_si256();
  auto step = [&](__m256i values) {
    const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(values, factor), offset);
    const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(v, divide), 3);
    return kLifted ? _mm256_subs_epu16(quotient, lift) : quotient;
  };
  auto block = [&](__m256i in) {
    const __m256i out = _mm256_packus_epi16(step(_mm256_unpacklo_epi8(in, zero)),
                                            step(_mm256_unpackhi_epi8(in, zero)));
    return _mm256_min_epu8(_mm256_max_epu8(out, low), high);
  };
  // The last block is read before anything is written and stored last, from an even byte.
  const int32_t last = (n - 32) & ~1;
  const __m256i lastIn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + last));
  for (int32_t x = 0; x < last; x += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + x),
                        block(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x))));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + last), block(lastIn));
  return last + 32;
}

}  // namespace

void SaturationMapBytesRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                               const ByteMaps& maps) {
  if (n < 32 || !maps.even.exact || !maps.odd.exact || !FitsUnclamped(maps.even) ||
      !FitsUnclamped(maps.odd)) {
    SaturationMapBytesRowSse2(source, destination, n, maps);
    return;
  }
  const int32_t x = LiftOf(maps.even) == 0 && LiftOf(maps.odd) == 0
                        ? MapUnclamped<false>(source, destination, n, maps)
                        : MapUnclamped<true>(source, destination, n, maps);
  // At most the odd last byte is left; it is an even byte of its pair.
  SaturationMapBytesRow(source + x, destination + x, n - x, maps);
}
