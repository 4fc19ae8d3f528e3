// Row routines of Deinterlace: the two-row average in its rounding variants and the three-tap
// vertical filter. The kernel table holds one routine per result (a path replaces a slot only
// with a routine that gives the slot's bytes) and the path's choices between those results;
// which slot a plane uses is then decided from its geometry alone (PickPlaneRoutines).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

// out[i] = average of a[i] and b[i] over `bytes` bytes. `out` may be `a` or `b` (the in-place
// blend writes over its first input), but must not partly overlap them.
using AverageRowsFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// out[i] = (above[i] + 2 * middle[i] + below[i] + 2) >> 2; `out` must not overlap the inputs.
using TrilinearRowFn = void (*)(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                                const uint8_t* below, size_t bytes);
// Two neighbouring rows of that filter in one pass, each input row loaded once for both:
// out0 from rows r0, r1, r2 and out1 from rows r1, r2, r3. The outputs must not overlap the
// inputs.
using TrilinearPairFn = void (*)(uint8_t* out0, uint8_t* out1, const uint8_t* r0, const uint8_t* r1,
                                 const uint8_t* r2, const uint8_t* r3, size_t bytes);

struct DeinterlaceKernels {
  // Routines, by the bytes they give.
  AverageRowsFn averageDown;        // (a + b) >> 1
  AverageRowsFn averageUp;          // (a + b + 1) >> 1
  AverageRowsFn averageUpAligned;   // the same, for out, a and b on 16-byte boundaries
  AverageRowsFn averageDownClearX;  // 32-bit RGB: (a + b) >> 1 on B, G, R and 0 in the fourth byte
  TrilinearRowFn trilinear;
  TrilinearRowFn trilinearKeepX;  // 32-bit RGB: B, G, R filtered, the fourth byte from the middle
  TrilinearPairFn trilinearPair;  // two rows of `trilinear`

  // The path's choices.
  bool averagesRoundUp;     // integer SSE and SSE2 (pavgb); plain and MMX truncate
  bool rgbAverageClearsX;   // only without any vector unit
  bool rgbTrilinearKeepsX;  // without MMX and SSE2 (integer SSE alone brings no three-tap filter)
  bool wholeBlockRows;      // SSE2: 16-byte routines on rows and pitches of whole 16-byte blocks
};

// Fills the plain routines, then lets each processor path override them in ascending order.
void InitDeinterlaceKernels(DeinterlaceKernels& kernels, const CpuFeatures& cpu);
// The processor paths' overrides, one per instruction-set file.
void InitDeinterlaceKernelsSse2(DeinterlaceKernels& kernels, const CpuFeatures& cpu);
void InitDeinterlaceKernelsAvx2(DeinterlaceKernels& kernels, const CpuFeatures& cpu);

// The routines one plane uses for the whole run.
struct PlaneRoutines {
  AverageRowsFn average;            // any row alignment
  AverageRowsFn averageAligned;     // when the plane's first rows start on 16-byte boundaries
  TrilinearRowFn trilinear;         // blend into a separate destination
  TrilinearPairFn trilinearPair;    // two rows of `trilinear` at once; null where it has none
  TrilinearRowFn trilinearInPlace;  // file mode's in-place blend: always the plain routine
};

// What the routine choice depends on for one plane.
struct PlaneTraits {
  bool rgb32;       // XRGB8888 or the legacy 32-bit bitmap
  bool planarOrY8;  // a plane of a planar format or Y8
  size_t rowBytes;
  ptrdiff_t sourcePitch;
  ptrdiff_t destinationPitch;
};

// The choice by plane geometry among the routines the processor paths left in `kernels`.
PlaneRoutines PickPlaneRoutines(const DeinterlaceKernels& kernels, const PlaneTraits& plane);
