// Correct Frame Rate Blur's AVX2 routine: the kept row shown and replaced by the source row in
// one pass, 64 bytes a step, for frames that stay in the cache.
#include <immintrin.h>

#include <cstring>

#include "filters/framerate/blur_motion_kernels.h"

namespace {

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void ShowAndKeepOnePass(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    const __m256i kept0 = Load(kept + i), kept1 = Load(kept + i + 32);
    const __m256i new0 = Load(source + i), new1 = Load(source + i + 32);
    Store(out + i, kept0);
    Store(out + i + 32, kept1);
    Store(kept + i, new0);
    Store(kept + i + 32, new1);
  }
  for (; i + 32 <= bytes; i += 32) {
    const __m256i shown = Load(kept + i);
    Store(kept + i, Load(source + i));
    Store(out + i, shown);
  }
  std::memcpy(out + i, kept + i, bytes - i);
  std::memcpy(kept + i, source + i, bytes - i);
}

}  // namespace

void InitBlurMotionKernelsAvx2(BlurMotionKernels& kernels, const CpuFeatures& cpu) {
  if (cpu.avx2) kernels.showAndKeepCached = &ShowAndKeepOnePass;
}
