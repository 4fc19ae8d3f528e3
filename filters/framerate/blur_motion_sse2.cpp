// Vector routines of Correct Frame Rate Blur. The MMX and integer-SSE paths are written with SSE2
// registers but keep their own results: the integer-SSE average rounds up like pavgb, the MMX
// one truncates. 16-byte steps give the bytes of the paths' 8- and 4-byte steps.
#include <emmintrin.h>

#include "filters/framerate/blur_motion_kernels.h"

namespace {

inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// floor((a + b) / 2): the rounding average minus the bit it rounded up.
inline __m128i Down(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

void AverageUpBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) StoreU(out + i, _mm_avg_epu8(LoadU(a + i), LoadU(b + i)));
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void AverageDownBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) StoreU(out + i, Down(LoadU(a + i), LoadU(b + i)));
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

}  // namespace

// The ladder in ascending order: each path replaces what the one below it chose.
void InitBlurMotionKernelsSse2(BlurMotionKernels& kernels, const CpuFeatures& cpu) {
  if (cpu.mmx) {
    kernels.averageDown = &AverageDownBlocks;
    kernels.rgbKeepsKeptX = false;
  }
  if (cpu.integerSse) {
    kernels.averageUp = &AverageUpBlocks;
    kernels.averagesRoundUp = true;
    kernels.rgbKeepsKeptX = false;
  }
  if (cpu.sse2) {
    kernels.averageUp = &AverageUpBlocks;
    kernels.wholeBlockRows = true;
  }
}
