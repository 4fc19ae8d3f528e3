// Row routines of Deinterlace II on rows of 4-byte groups (32-bit RGB, or YUYV / UYVY pairs):
// the two-row blend and the vertical-temporal rebuild of an even row, each in a variant that
// keeps the fourth byte of 32-bit RGB and one that treats all four bytes alike. Plain routines
// in deinterlace_ii_kernels.cpp, SSE2 ones in deinterlace_ii_sse2.cpp.
#pragma once

#include <cstdint>

#include "frame/cpu_features.h"

// out = (row + below) >> 1 over `bytes` bytes.
using DeinterlaceIIBlendFn = void (*)(uint8_t* out, const uint8_t* row, const uint8_t* below,
                                      int32_t bytes);

// The rows around a rebuilt row r: the current frame M at r-1 and r+1, the previous frame P and
// the next frame Q at r-2, r and r+2.
struct RebuildRows {
  const uint8_t* above;  // M[r-1]
  const uint8_t* below;  // M[r+1]
  const uint8_t* previousUp;
  const uint8_t* previous;
  const uint8_t* previousDown;
  const uint8_t* nextUp;
  const uint8_t* next;
  const uint8_t* nextDown;
};
// v = 8 (M[r-1] + M[r+1]) + 2 (P[r] + Q[r]) - (P[r-2] + P[r+2] + Q[r-2] + Q[r+2]) + 8, and
// out = v >> 4 clamped to 0..255.
using DeinterlaceIIRebuildFn = void (*)(uint8_t* out, const RebuildRows& rows, int32_t bytes);

struct DeinterlaceIIKernels {
  // Routines, by the bytes they give.
  DeinterlaceIIBlendFn blend;           // every byte
  DeinterlaceIIBlendFn blendKeepX;      // 32-bit RGB: the fourth byte is the row's own
  DeinterlaceIIRebuildFn rebuild;       // every byte
  DeinterlaceIIRebuildFn rebuildKeepX;  // 32-bit RGB: the fourth byte is M[r-1]'s
};

// Fills the plain routines, then lets the SSE2 path override them.
void InitDeinterlaceIIKernels(DeinterlaceIIKernels& kernels, const CpuFeatures& cpu);
void InitDeinterlaceIIKernelsSse2(DeinterlaceIIKernels& kernels);

// The plain rebuild of bytes [begin, end); the SSE2 routines finish their rows with it.
void RebuildSpan(uint8_t* out, const RebuildRows& rows, int32_t begin, int32_t end, bool keepX);
void BlendSpan(uint8_t* out, const uint8_t* row, const uint8_t* below, int32_t begin, int32_t end,
               bool keepX);
