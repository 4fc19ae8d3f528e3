// Row routines of Deinterlace: the two-row average in its rounding variants and the three-tap
// vertical filter, plain (deinterlace_kernels.cpp) and vector (deinterlace_sse2.cpp), and the
// choice of routine per plane that Start makes from the processor flags and the plane geometry.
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

// Plain routines.
void AverageRowsRoundDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
void AverageRowsRoundUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// 32-bit RGB without any vector unit: (a + b) >> 1 on B, G, R and 0 in the fourth byte.
void AverageRowsRoundDownClearX(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
void TrilinearRow(uint8_t* out, const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                  size_t bytes);
// 32-bit RGB: B, G, R filtered, the fourth byte taken from the middle row.
void TrilinearRowKeepX(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                       const uint8_t* below, size_t bytes);

// Vector routines. Each one gives exactly the bytes of its plain twin for any width; a tail
// shorter than the routine's blocks is finished byte by byte with the same rounding.
// Rounding-up average in 16-byte blocks; the aligned one needs 16-byte aligned out, a and b.
void AverageRowsRoundUpAligned16(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
void AverageRowsRoundUpUnaligned16(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// Rounding-up average in 8- and 4-byte blocks (the integer-SSE path).
void AverageRowsRoundUpBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// Truncating average in 4-byte blocks (the MMX path, which has no rounding average).
void AverageRowsRoundDownBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// Three-tap filter in 8- and 4-byte blocks, every byte filtered (the MMX and SSE2 paths).
void TrilinearRowBlocks(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                        const uint8_t* below, size_t bytes);

// The routines one plane uses for the whole run.
struct PlaneRoutines {
  AverageRowsFn average;            // any row alignment
  AverageRowsFn averageAligned;     // when the plane's first rows start on 16-byte boundaries
  TrilinearRowFn trilinear;         // blend into a separate destination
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

PlaneRoutines PickPlaneRoutines(const CpuFeatures& cpu, const PlaneTraits& plane);
