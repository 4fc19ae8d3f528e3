#include "filters/framerate/blur_motion_kernels.h"

#include <cstring>

namespace {

void AverageDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void AverageUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void AverageDownKeepX(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i & 3) == 3 ? b[i] : static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

constexpr BlurMotionKernels kPlain = {&AverageDown, &AverageUp, &AverageDownKeepX,
                                      false,        true,       false};

}  // namespace

void InitBlurMotionKernels(BlurMotionKernels& kernels, const CpuFeatures& cpu) {
  kernels = kPlain;
  InitBlurMotionKernelsSse2(kernels, cpu);
}

BlurAverageFn PickBlurAverage(const BlurMotionKernels& k, bool rgb, int32_t width,
                              ptrdiff_t sourcePitch, ptrdiff_t destinationPitch) {
  // Whole blocks: 4 RGB pixels or 8 packed pixels to 16 bytes.
  const bool wholeBlocks = k.wholeBlockRows && width % (rgb ? 4 : 8) == 0 &&
                           sourcePitch % 16 == 0 && destinationPitch % 16 == 0;
  if (wholeBlocks || k.averagesRoundUp) return k.averageUp;
  return rgb && k.rgbKeepsKeptX ? k.averageDownKeepX : k.averageDown;
}

bool SampledGroupsEqual(const uint8_t* a, ptrdiff_t aPitch, const uint8_t* b, ptrdiff_t bPitch,
                        int32_t groups, int32_t rows) {
  for (int32_t y = 0; y < rows; y += 4) {
    const uint8_t* rowA = a + aPitch * y;
    const uint8_t* rowB = b + bPitch * y;
    for (int32_t x = 0; x < groups; x += 4)
      if (std::memcmp(rowA + 4 * x, rowB + 4 * x, 4) != 0) return false;
  }
  return true;
}
