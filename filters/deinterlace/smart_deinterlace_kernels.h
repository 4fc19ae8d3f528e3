// Row routines of Smart Deinterlace on 32-bit B, G, R, X rows: the pass that writes one blend
// row and one raw comb-map row, the blend of the first row, and the selection of blended pixels
// by the final map. Plain routines in smart_deinterlace_kernels.cpp, vector ones in
// smart_deinterlace_sse2.cpp; InitSmartDeinterlaceKernels picks them once in Start.
#pragma once

#include <cstdint>

#include "frame/cpu_features.h"

// blend = avg(row, below) and map = the comb test of row between above and below (0 or 1 per
// pixel), over `pixels` pixels.
using SmartPassFn = void (*)(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                             const uint8_t* below, int32_t pixels, uint8_t threshold);
// blend = avg(row, below): the first row, which has no row above it.
using SmartBlendFn = void (*)(uint8_t* blend, const uint8_t* row, const uint8_t* below,
                              int32_t pixels);
// out = the blend pixel where map is 1, else the source pixel; `out` may be `source`.
using SmartSelectFn = void (*)(uint8_t* out, const uint8_t* source, const uint8_t* blend,
                               const uint8_t* map, int32_t pixels);

struct SmartDeinterlaceKernels {
  // Routines, by the bytes they give.
  SmartPassFn passRoundDown;  // (a + b) >> 1 on B, G, R; the fourth byte the row's own
  SmartPassFn passRoundUp;    // (a + b + 1) >> 1 on all four bytes
  SmartBlendFn blendRoundDown;
  SmartBlendFn blendRoundUp;
  SmartSelectFn select;

  // The path's choice: integer SSE rounds up.
  bool roundsUp;
};

// Plain routines. Without integer SSE the average truncates on B, G, R and the fourth byte is
// the row's own; with it the average rounds up on all four bytes.
void SmartPassRoundDown(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                        const uint8_t* below, int32_t pixels, uint8_t threshold);
void SmartPassRoundUp(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                      const uint8_t* below, int32_t pixels, uint8_t threshold);
void SmartBlendRoundDown(uint8_t* blend, const uint8_t* row, const uint8_t* below, int32_t pixels);
void SmartBlendRoundUp(uint8_t* blend, const uint8_t* row, const uint8_t* below, int32_t pixels);
void SmartSelect(uint8_t* out, const uint8_t* source, const uint8_t* blend, const uint8_t* map,
                 int32_t pixels);

// Vector twins of the rounding-up routines and of the selection (the integer-SSE path).
void SmartPassRoundUpSse2(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                          const uint8_t* below, int32_t pixels, uint8_t threshold);
void SmartBlendRoundUpSse2(uint8_t* blend, const uint8_t* row, const uint8_t* below,
                           int32_t pixels);
void SmartSelectSse2(uint8_t* out, const uint8_t* source, const uint8_t* blend, const uint8_t* map,
                     int32_t pixels);

// Fills the plain routines, then lets the integer-SSE path override them.
void InitSmartDeinterlaceKernels(SmartDeinterlaceKernels& kernels, const CpuFeatures& cpu);
