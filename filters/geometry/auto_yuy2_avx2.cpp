// The chroma weights of the planar 4:2:2 output on 32 samples per step where the processor has
// AVX2, on 16-bit lanes as in the SSE2 routines: the unpacks and the pack stay within each
// 128-bit half, so the bytes come back in their order and are the plain ones. The shared row
// templates are not included here, lest their copies built with AVX2 serve the other paths.
#include <immintrin.h>

#include "filters/geometry/auto_yuy2_kernels.h"

namespace {

// The plain weight of one sample, for the samples after the last whole block.
template <ChromaWeight kWeight>
inline uint8_t Weigh(int a, int b) {
  switch (kWeight) {
    case WeightP:
      return static_cast<uint8_t>((3 * a + b + 2) >> 2);
    case WeightQ:
      return static_cast<uint8_t>((7 * a + b + 4) >> 3);
    case WeightR:
      return static_cast<uint8_t>((5 * a + 3 * b + 4) >> 3);
    default:
      return static_cast<uint8_t>(a);
  }
}

template <ChromaWeight kWeight>
inline __m256i Weigh16(__m256i a, __m256i b) {
  switch (kWeight) {
    case WeightP: {
      const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(a, _mm256_add_epi16(a, a)), b);
      return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(2)), 2);
    }
    case WeightQ: {
      const __m256i seven = _mm256_sub_epi16(_mm256_slli_epi16(a, 3), a);
      return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(seven, b), _mm256_set1_epi16(4)),
                               3);
    }
    case WeightR: {
      const __m256i five = _mm256_add_epi16(_mm256_slli_epi16(a, 2), a);
      const __m256i three = _mm256_add_epi16(_mm256_add_epi16(b, b), b);
      return _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(five, three), _mm256_set1_epi16(4)), 3);
    }
    default:
      return a;
  }
}

template <ChromaWeight kWeight>
void WeighRowAvx2(uint8_t* out, const uint8_t* near, const uint8_t* far, int32_t n,
                  const ChromaWeightTables&) {
  const __m256i zero = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(far + i));
    const __m256i low =
        Weigh16<kWeight>(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i high =
        Weigh16<kWeight>(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  for (; i < n; ++i) out[i] = Weigh<kWeight>(near[i], far[i]);
}

}  // namespace

void InitAutoYuy2KernelsAvx2(AutoYuy2Kernels& kernels) {
  kernels.weigh[WeightP] = &WeighRowAvx2<WeightP>;
  kernels.weigh[WeightQ] = &WeighRowAvx2<WeightQ>;
  kernels.weigh[WeightR] = &WeighRowAvx2<WeightR>;
}
