// Row routines of IVTC: the YCbCr to RGB conversion of its analysis pictures and the row blends
// of its deinterlacers. The plain routines fill the table; a processor path replaces a slot
// only where it gives exactly the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

// Fixed-point YCbCr to RGB tables (scaled by 64).
struct YuvToRgbTables {
  int16_t y[256];
  int16_t vr[256];
  int16_t vg[256];
  int16_t ug[256];
  int16_t ub[256];
};
void BuildYuvToRgbTables(YuvToRgbTables& tables);

// `width` pixels of a packed 4:2:2 row (YUYV or UYVY) to 32-bit B, G, R, 0.
using PackedToRgbFn = void (*)(uint8_t* rgb, const uint8_t* packed, int32_t width,
                               const YuvToRgbTables& tables);
// out = average of a and b, `bytes` bytes.
using AverageRowsFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
// out = (a + 2b + c + 2) >> 2.
using TrilinearRowsFn = void (*)(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                 size_t bytes);

// The bilinear blend has a slot per rounding: which one a blend takes depends on the processor
// path (chosen once in Start), not on the routine that fills the slot.
struct IvtcKernels {
  PackedToRgbFn yuyvToRgb;
  PackedToRgbFn uyvyToRgb;
  AverageRowsFn averageDown;  // (a + b) >> 1
  AverageRowsFn averageUp;    // (a + b + 1) >> 1
  TrilinearRowsFn trilinear;
};

void InitIvtcKernels(IvtcKernels& kernels, const CpuFeatures& cpu);
void InitIvtcKernelsSse2(IvtcKernels& kernels);

// The plain average rounding up, for the vector routine's tail.
void AverageRowsUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
