// Row routines of IVTC: the YCbCr to RGB conversion of its analysis pictures, the passes of its
// field measurements and the row blends of its deinterlacers. The plain routines fill the
// table; a processor path replaces a slot only where it gives exactly the same bytes and sums.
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
  // The same entries as the B, G, R, X terms of one pixel, for vector code: [y, y, y, 0],
  // [ub, ug, 0, 0] and [0, vg, vr, 0].
  int16_t yTerms[256][4];
  int16_t uTerms[256][4];
  int16_t vTerms[256][4];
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

// out = |next - row| & 0xFC on the B, G, R bytes of `pixels` 32-bit pixels, 0 in the fourth.
using DifferenceRowFn = void (*)(uint8_t* out, const uint8_t* row, const uint8_t* next,
                                 int32_t pixels);
// map[x] = 1 where pixel x of `middle` combs between `above` and `below` in B, G or R, else 0.
using CombRowFn = void (*)(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                           const uint8_t* below, int32_t pixels, uint8_t threshold);
// What one difference row adds to a weave measurement.
struct DifferenceRowSums {
  uint32_t total;   // every byte of the row (the fourth bytes are 0)
  uint32_t comb;    // the B, G, R bytes of the pixels whose map entry (0 or 1) is 1
  uint32_t bright;  // the B, G, R bytes that are at least 128
};
// Sums of a difference row under its map row; `combPicture`, when not null, receives the row
// with the unmarked pixels cleared.
using SumRowFn = DifferenceRowSums (*)(const uint8_t* difference, const uint8_t* marks,
                                       uint8_t* combPicture, int32_t pixels);
// Sum of |a - b| & 0xFC over the B, G, R bytes of `pixels` 32-bit pixels.
using FieldDifferenceRowFn = uint32_t (*)(const uint8_t* a, const uint8_t* b, int32_t pixels);

// The bilinear blend has a slot per rounding: which one a blend takes depends on the processor
// path (chosen once in Start), not on the routine that fills the slot.
struct IvtcKernels {
  PackedToRgbFn yuyvToRgb;
  PackedToRgbFn uyvyToRgb;
  DifferenceRowFn differenceRow;
  CombRowFn combRow;
  SumRowFn sumRow;
  FieldDifferenceRowFn fieldDifferenceRow;
  AverageRowsFn averageDown;  // (a + b) >> 1
  AverageRowsFn averageUp;    // (a + b + 1) >> 1
  TrilinearRowsFn trilinear;
};

void InitIvtcKernels(IvtcKernels& kernels, const CpuFeatures& cpu);
void InitIvtcKernelsSse2(IvtcKernels& kernels);
void InitIvtcKernelsAvx2(IvtcKernels& kernels);  // the measurement rows

// The plain routines, for the vector routines' tails.
void AverageRowsUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes);
void YuyvToRgbRow(uint8_t* rgb, const uint8_t* packed, int32_t width, const YuvToRgbTables& tables);
void UyvyToRgbRow(uint8_t* rgb, const uint8_t* packed, int32_t width, const YuvToRgbTables& tables);
void DifferenceRow(uint8_t* out, const uint8_t* row, const uint8_t* next, int32_t pixels);
DifferenceRowSums SumRow(const uint8_t* difference, const uint8_t* marks, uint8_t* combPicture,
                         int32_t pixels);
uint32_t FieldDifferenceRow(const uint8_t* a, const uint8_t* b, int32_t pixels);
