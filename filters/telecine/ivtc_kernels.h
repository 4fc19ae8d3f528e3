// Row routines of IVTC: the YCbCr to RGB conversion of its analysis pictures and the row blends
// of its deinterlacers. The plain routines fill the table; a processor path replaces a slot
// only where it gives exactly the same bytes, except the bilinear blend, whose rounding is the
// path's own.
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

struct IvtcKernels {
  PackedToRgbFn yuyvToRgb;
  PackedToRgbFn uyvyToRgb;
  AverageRowsFn averageSmart;         // bilinear blend of the smart deinterlacer
  AverageRowsFn averageStandard;      // bilinear blend of the standard deinterlacer
  AverageRowsFn averageStandardWork;  // the same into a work picture, rows a multiple of 16
  TrilinearRowsFn trilinear;
};

void InitIvtcKernels(IvtcKernels& kernels, const CpuFeatures& cpu);
void InitIvtcKernelsSse2(IvtcKernels& kernels);

// The plain averages, both roundings.
void AverageRowsDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
void AverageRowsUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
