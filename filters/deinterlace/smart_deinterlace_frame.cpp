/*
 * Builds one output frame in two sweeps over its rows. The first fills the blend frame and the raw
 * comb map from the untouched source. The map is then filtered, and the second sweep picks each
 * pixel from the source or the blend frame. The work buffers belong to the caller and must already
 * fit the frame.
 */
#include "filters/deinterlace/smart_deinterlace_frame.h"

#include <cstring>

SmartRoutines SmartRoutinesOf(const SmartDeinterlaceKernels& kernels) {
  return kernels.roundsUp
             ? SmartRoutines{kernels.passRoundUp, kernels.blendRoundUp, kernels.select}
             : SmartRoutines{kernels.passRoundDown, kernels.blendRoundDown, kernels.select};
}

void SmartDeinterlaceFrame(const SmartFrameWork& work, uint8_t threshold, const uint8_t* in,
                           ptrdiff_t inPitch, uint8_t* out, ptrdiff_t outPitch, int32_t width,
                           int32_t height) {
  if (width <= 0 || height <= 0) return;
  const auto rowBytes = static_cast<size_t>(width) * 4;
  const auto source = [&](int32_t y) { return in + inPitch * y; };
  const auto blendRow = [&](int32_t y) {
    return work.blendFrame + rowBytes * static_cast<size_t>(y);
  };
  const auto mapRow = [&](int32_t y) {
    return work.rawMap + static_cast<size_t>(work.mapStride) * y;
  };

  // The first and last rows have no row on both sides: their map rows are 0.
  std::memset(mapRow(0), 0, static_cast<size_t>(width));
  if (height == 1) {
    std::memcpy(blendRow(0), source(0), rowBytes);
  } else {
    work.routines.blend(blendRow(0), source(0), source(1), width);
    // Rows 1 to height - 2 have both neighbours; at height 2 the loop does not run.
    for (int32_t y = 1; y + 1 < height; ++y)
      work.routines.pass(blendRow(y), mapRow(y), source(y - 1), source(y), source(y + 1), width,
                         threshold);
    std::memcpy(blendRow(height - 1), source(height - 1), rowBytes);
    std::memset(mapRow(height - 1), 0, static_cast<size_t>(width));
  }
  FilterCombMap(work.rawMap, work.cleanMap, width, height, work.mapStride);
  // Output starts only once the blend frame is complete: with out equal to in, an earlier write to
  // row 1 would change what row 2 reads as its row above.
  for (int32_t y = 0; y < height; ++y)
    work.routines.select(out + outPitch * y, source(y), blendRow(y), mapRow(y), width);
}
