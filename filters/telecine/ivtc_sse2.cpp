// SSE2 routines of IVTC.
#include <emmintrin.h>

#include "filters/telecine/ivtc_kernels.h"

namespace {

// 16 bytes at a time; the tail in plain code. Rounds up, like the packed average instruction.
void AverageRowsUpSse2(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(x, y));
  }
  AverageRowsUp(out + i, a + i, b + i, bytes - i);
}

}  // namespace

void InitIvtcKernelsSse2(IvtcKernels& kernels) { kernels.averageUp = &AverageRowsUpSse2; }
