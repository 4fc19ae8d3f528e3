// Row routines of the Yadif engine: a table filled once in Start, plain routines first and then
// each processor path's in ascending order; every path gives the plain routines' bytes.
#pragma once

#include <cstdint>

#include "frame/cpu_features.h"
#include "platform/pixel_formats.h"

// Bytes from one sample of a component to the next one of the same component, at byte x.
inline int ComponentStep(ComponentLayout layout, int x) {
  switch (layout) {
    case ComponentLayout::Rgb32:
      return 4;
    case ComponentLayout::Yuyv:
      return (x & 1) != 0 ? 4 : 2;
    case ComponentLayout::Uyvy:
      return (x & 1) != 0 ? 2 : 4;
    default:
      return 1;
  }
}

// Rows read by the clip of one rebuilt row.
struct YadifClipRows {
  const uint8_t* prediction;  // SP; may be the output row itself
  const uint8_t* up;          // kept row above (current frame)
  const uint8_t* down;        // kept row below
  const uint8_t* before;      // d of the rebuilt row above
  const uint8_t* average;     // d of this row
  const uint8_t* after;       // d of the rebuilt row below
  const uint8_t* t0;
  const uint8_t* t1;
  const uint8_t* t2;
};

// Block routines (absDiff, average, temporal) may write up to the next multiple of 16 bytes past
// n, so their outputs need that slack; the others write exactly n bytes. The spatial routines
// read up to 3 components left and right of the row (the history's borders) and use `pairs`,
// a buffer of 10 rows of `pairsStride` bytes with 16 spare bytes before each.
struct YadifKernels {
  // out = |a - b|
  void (*absDiff)(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n);
  // out = (a + b + 1) >> 1
  void (*average)(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n);
  // average = (a + b + 1) >> 1, difference = |a - b|
  void (*temporal)(const uint8_t* a, const uint8_t* b, uint8_t* average, uint8_t* difference,
                   int32_t n);
  // SP of a rebuilt row between the kept rows above and below, per component layout.
  void (*spatial[kComponentLayouts])(const uint8_t* above, const uint8_t* below, uint8_t* pairs,
                                     int32_t pairsStride, uint8_t* out, int32_t n);
  // Edge row: out = (((a + b + 1) >> 1) + f + 1) >> 1
  void (*edge)(const uint8_t* a, const uint8_t* b, const uint8_t* f, uint8_t* out, int32_t n);
  // Clips SP to the band around d.
  void (*clip)(const YadifClipRows& rows, uint8_t* out, int32_t n);
};

// Fills the plain routines, then lets each processor path override them in ascending order.
void InitYadifKernels(YadifKernels& kernels, const CpuFeatures& cpu);
// The processor paths' overrides, one per instruction-set file.
void InitYadifKernelsSse2(YadifKernels& kernels, const CpuFeatures& cpu);
void InitYadifKernelsAvx2(YadifKernels& kernels, const CpuFeatures& cpu);

// The plain spatial prediction of bytes [begin, end) of a row; the vector routines finish their
// rows with it.
void SpatialPredictSpan(ComponentLayout layout, const uint8_t* above, const uint8_t* below,
                        uint8_t* pairs, int32_t pairsStride, uint8_t* out, int32_t begin,
                        int32_t end);
// The plain clip of bytes [begin, end).
void ClipSpan(const YadifClipRows& rows, uint8_t* out, int32_t begin, int32_t end);
