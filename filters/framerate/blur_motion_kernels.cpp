#include "filters/framerate/blur_motion_kernels.h"

#include <cstring>

namespace {

// Eight bytes at a time in a 64-bit word: a + b is twice their common bits plus the differing
// ones, so the halves need no carry between bytes (the mask drops the bit shifted in from the
// next byte).
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
inline uint64_t Down(uint64_t a, uint64_t b) { return (a & b) + (((a ^ b) >> 1) & kLow7); }
inline uint64_t Up(uint64_t a, uint64_t b) { return (a | b) - (((a ^ b) >> 1) & kLow7); }
// The fourth byte of each 32-bit RGB pixel in a little-endian word.
constexpr uint64_t kFourthBytes = 0xFF000000FF000000ull;

inline uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline void PutWord(uint8_t* p, uint64_t w) { std::memcpy(p, &w, sizeof w); }

void AverageDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) PutWord(out + i, Down(Word(a + i), Word(b + i)));
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void AverageUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) PutWord(out + i, Up(Word(a + i), Word(b + i)));
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void AverageDownKeepX(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    const uint64_t kept = Word(b + i);
    PutWord(out + i, (Down(Word(a + i), kept) & ~kFourthBytes) | (kept & kFourthBytes));
  }
  for (; i < bytes; ++i) out[i] = (i & 3) == 3 ? b[i] : static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void ShowAndKeep(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  std::memcpy(out, kept, bytes);
  std::memcpy(kept, source, bytes);
}

void AverageUpAndKeep(uint8_t* out, uint8_t* kept, const uint8_t* source, size_t bytes) {
  AverageUp(out, source, kept, bytes);
  std::memcpy(kept, source, bytes);
}

void NoStreams() {}

constexpr BlurMotionKernels kPlain = {.averageDown = &AverageDown,
                                      .averageUp = &AverageUp,
                                      .averageDownKeepX = &AverageDownKeepX,
                                      .showAndKeep = &ShowAndKeep,
                                      .showAndKeepCached = &ShowAndKeep,
                                      .showAndKeepStreamed = &ShowAndKeep,
                                      .averageUpAndKeepStreamed = &AverageUpAndKeep,
                                      .endStreams = &NoStreams,
                                      .averagesRoundUp = false,
                                      .rgbKeepsKeptX = true,
                                      .wholeBlockRows = false};

// Up to this many bytes a frame, the kept one and the destination stay in the core's own cache
// from one frame to the next. Larger frames are shown past the cache, which saves reading the
// destination's lines before they are written and leaves the cache to the kept frame.
constexpr size_t kCachedFrameBytes = size_t{128} << 10;

// A weave mixes the shown rows with copied ones; up to this size one pass over the kept and the
// source row is faster, above it two plain copies in turn stream better from memory.
constexpr size_t kCachedWeaveBytes = size_t{2} << 20;

}  // namespace

void InitBlurMotionKernels(BlurMotionKernels& kernels, const CpuFeatures& cpu) {
  kernels = kPlain;
  InitBlurMotionKernelsSse2(kernels, cpu);
  InitBlurMotionKernelsAvx2(kernels, cpu);
}

BlurShowKeepFn PickBlurShowAndKeep(const BlurMotionKernels& kernels, size_t frameBytes) {
  return frameBytes <= kCachedFrameBytes ? kernels.showAndKeepCached : kernels.showAndKeepStreamed;
}

BlurShowKeepFn PickBlurAverageAndKeep(const BlurMotionKernels& kernels, BlurAverageFn average,
                                      size_t frameBytes) {
  return average == kernels.averageUp && frameBytes > kCachedFrameBytes
             ? kernels.averageUpAndKeepStreamed
             : nullptr;
}

BlurShowKeepFn PickWeaveShowAndKeep(const BlurMotionKernels& kernels, size_t frameBytes) {
  return frameBytes <= kCachedWeaveBytes ? kernels.showAndKeepCached : kernels.showAndKeep;
}

BlurAverageFn PickBlurAverage(const BlurMotionKernels& k, bool rgb, int32_t width,
                              ptrdiff_t sourcePitch, ptrdiff_t destinationPitch) {
  // Whole blocks: 4 RGB pixels or 8 packed pixels to 16 bytes.
  const bool wholeBlocks = k.wholeBlockRows && width % (rgb ? 4 : 8) == 0 &&
                           sourcePitch % 16 == 0 && destinationPitch % 16 == 0;
  if (wholeBlocks || k.averagesRoundUp) return k.averageUp;
  return rgb && k.rgbKeepsKeptX ? k.averageDownKeepX : k.averageDown;
}

bool SampledRowEqual(const uint8_t* a, const uint8_t* b, int32_t groups) {
  for (int32_t x = 0; x < groups; x += 4)
    if (std::memcmp(a + 4 * x, b + 4 * x, 4) != 0) return false;
  return true;
}

bool SampledGroupsEqual(const uint8_t* a, ptrdiff_t aPitch, const uint8_t* b, ptrdiff_t bPitch,
                        int32_t groups, int32_t rows) {
  for (int32_t y = 0; y < rows; y += 4)
    if (!SampledRowEqual(a + aPitch * y, b + bPitch * y, groups)) return false;
  return true;
}
