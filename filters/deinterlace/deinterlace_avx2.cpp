// The three-tap vertical filter on 32 bytes per step where the processor has AVX2. Every path
// computes (above + 2 middle + below + 2) >> 2 exactly, so the bytes are the SSE2 routine's.
#include <immintrin.h>

#include "filters/deinterlace/deinterlace_kernels.h"

namespace {

// Two rounding averages overshoot by one exactly when both of them rounded up an odd sum,
// which the low bits tell.
inline __m256i Trilinear32(__m256i above, __m256i middle, __m256i below) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i outer = _mm256_avg_epu8(above, below);
  const __m256i overshoot = _mm256_and_si256(
      _mm256_and_si256(_mm256_xor_si256(above, below), _mm256_xor_si256(outer, middle)), one);
  return _mm256_sub_epi8(_mm256_avg_epu8(outer, middle), overshoot);
}

inline __m128i Trilinear16(__m128i above, __m128i middle, __m128i below) {
  const __m128i one = _mm_set1_epi8(1);
  const __m128i outer = _mm_avg_epu8(above, below);
  const __m128i overshoot =
      _mm_and_si128(_mm_and_si128(_mm_xor_si128(above, below), _mm_xor_si128(outer, middle)), one);
  return _mm_sub_epi8(_mm_avg_epu8(outer, middle), overshoot);
}

template <class V>
inline V Load(const uint8_t* p) {
  if constexpr (sizeof(V) == 32) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  } else {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
}

void TrilinearRow32(uint8_t* out, const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                    size_t bytes) {
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + i),
        Trilinear32(Load<__m256i>(above + i), Load<__m256i>(middle + i), Load<__m256i>(below + i)));
  for (; i + 16 <= bytes; i += 16)
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + i),
        Trilinear16(Load<__m128i>(above + i), Load<__m128i>(middle + i), Load<__m128i>(below + i)));
  for (; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

}  // namespace

void InitDeinterlaceKernelsAvx2(DeinterlaceKernels& kernels, const CpuFeatures& cpu) {
  if (!cpu.avx2) return;
  kernels.trilinear = &TrilinearRow32;
}
