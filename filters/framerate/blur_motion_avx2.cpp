// Correct Frame Rate Blur's AVX2 routines: the kept row shown and replaced by the source row in
// one pass, 64 bytes a step, with ordinary stores for frames that stay in the cache and with the
// shown row streamed past the cache for larger ones; for those also the rounding-up average of
// the source and the kept row, streamed, with the kept row replaced in the same pass.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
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

// Whole 64-byte lines of the destination are streamed: they are not read before being written
// and do not push the kept frame out of the cache. The kept row gets ordinary stores, as the next
// frame reads it again. Unfenced: the filter ends each frame with EndStreams.
void ShowAndKeepStreamed(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  const size_t head = std::min(bytes, (64 - reinterpret_cast<uintptr_t>(out) % 64) % 64);
  ShowAndKeepOnePass(out, kept, source, head);
  size_t i = head;
  for (; i + 64 <= bytes; i += 64) {
    const __m256i kept0 = Load(kept + i), kept1 = Load(kept + i + 32);
    const __m256i new0 = Load(source + i), new1 = Load(source + i + 32);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), kept0);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i + 32), kept1);
    Store(kept + i, new0);
    Store(kept + i + 32, new1);
  }
  ShowAndKeepOnePass(out + i, kept + i, source + i, bytes - i);
}

// Ordinary stores: the part of a row outside its destination's whole lines.
void AverageUpAndKeepOnePass(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i fresh = Load(source + i);
    Store(out + i, _mm256_avg_epu8(fresh, Load(kept + i)));
    Store(kept + i, fresh);
  }
  for (; i < bytes; ++i) {
    out[i] = static_cast<uint8_t>((source[i] + kept[i] + 1) >> 1);
    kept[i] = source[i];
  }
}

// pavgb gives (a + b + 1) >> 1, the rounding of the SSE2 and integer-SSE paths.
void AverageUpAndKeepStreamed(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  const size_t head = std::min(bytes, (64 - reinterpret_cast<uintptr_t>(out) % 64) % 64);
  AverageUpAndKeepOnePass(out, kept, source, head);
  size_t i = head;
  for (; i + 64 <= bytes; i += 64) {
    const __m256i new0 = Load(source + i), new1 = Load(source + i + 32);
    const __m256i average0 = _mm256_avg_epu8(new0, Load(kept + i));
    const __m256i average1 = _mm256_avg_epu8(new1, Load(kept + i + 32));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), average0);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i + 32), average1);
    Store(kept + i, new0);
    Store(kept + i + 32, new1);
  }
  AverageUpAndKeepOnePass(out + i, kept + i, source + i, bytes - i);
}

void EndStreams() { _mm_sfence(); }

}  // namespace

void InitBlurMotionKernelsAvx2(BlurMotionKernels& kernels, const CpuFeatures& cpu) {
  if (!cpu.avx2) return;
  kernels.showAndKeepCached = &ShowAndKeepOnePass;
  kernels.showAndKeepStreamed = &ShowAndKeepStreamed;
  kernels.averageUpAndKeepStreamed = &AverageUpAndKeepStreamed;
  kernels.endStreams = &EndStreams;
}
