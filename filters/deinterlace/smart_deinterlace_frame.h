// One treated frame of Smart Deinterlace: blend frame and raw comb map in one pass, the map
// cleaned and grown, then the mapped pixels taken from the blend frame. Shared by the filter's
// Run and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/deinterlace/comb_map.h"
#include "filters/deinterlace/smart_deinterlace_kernels.h"

struct SmartRoutines {
  SmartPassFn pass;
  SmartBlendFn blend;
  SmartSelectFn select;
};
// The routines of the path's rounding.
SmartRoutines SmartRoutinesOf(const SmartDeinterlaceKernels& kernels);

struct SmartFrameWork {
  SmartRoutines routines;
  uint8_t* blendFrame;  // width x height pixels, rows packed
  uint8_t* rawMap;      // height rows of mapStride bytes, zero past the width
  uint8_t* cleanMap;
  int32_t mapStride;  // CombMapStride(width)
};

// `out` may be `in` (the filter works in place).
void SmartDeinterlaceFrame(const SmartFrameWork& work, uint8_t threshold, const uint8_t* in,
                           ptrdiff_t inPitch, uint8_t* out, ptrdiff_t outPitch, int32_t width,
                           int32_t height);
