// Row routines of Chroma Shift. 32-bit RGB rows go to rows of Y, Cb and Cr and back through the
// colour tables; packed 4:2:2 rows move one plane's bytes within the row itself, the other bytes
// staying. Plain routines in chroma_shift_kernels.cpp, vector ones in
// chroma_shift_sse2.cpp and chroma_shift_avx2.cpp; InitChromaShiftKernels picks them once in
// Start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/geometry/chroma_shift_tables.h"
#include "frame/cpu_features.h"

// In place over `bytes` bytes of a row: the bytes under `mask` (byte j % 4 of it, little-endian)
// take the value found `distance` bytes further on (`left`) or back; the other bytes stay, and
// so do the `distance` bytes that have nothing to take (at the end or the start of the row).
using ShiftMaskedFn = void (*)(uint8_t* row, size_t bytes, size_t distance, bool left,
                               uint32_t mask);

// Two planes of a packed row moved in one pass, in place over `bytes` bytes: the bytes under
// `maskA` (byte j % 4 of it, little-endian) take the byte `offsetA` further on in the row as it
// was, those under `maskB` the byte `offsetB` further on, the others stay; places beyond the
// row's ends give `fill`. `scratch` holds `bytes` bytes and twice the larger offset's size
// more, for the routine's own use.
using ShiftTwoFn = void (*)(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA,
                            ptrdiff_t offsetB, uint32_t maskB, uint8_t fill, uint8_t* scratch);

// `width` pixels of bytes B, G, R, X to as many values 0 to 255 of Y, Cb and Cr, each in a
// little-endian 16-bit word (as the vector routines work on them); a row of words may start on
// any byte.
using ToYccRowFn = void (*)(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y,
                            uint8_t* cb, uint8_t* cr, int32_t width);
// `width` words of Y, Cb and Cr (each 0 to 255) to as many pixels B, G, R, 0.
using ToBgrxRowFn = void (*)(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* bgrx, int32_t width);

struct ChromaShiftKernels {
  ToYccRowFn toYcc;
  ToBgrxRowFn toBgrx;
  ShiftMaskedFn shiftMasked;
  ShiftTwoFn shiftTwo;
};

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu);

void ToYccRowSse2(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t width);
void ToBgrxRowSse2(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                   const uint8_t* cr, uint8_t* bgrx, int32_t width);
void ToYccRowAvx2(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t width);
void ToBgrxRowAvx2(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                   const uint8_t* cr, uint8_t* bgrx, int32_t width);
// The row copied into `scratch` with the fill as far beyond either end as the offsets reach;
// answers where the copy starts. Shared by every path's two-plane shift.
const uint8_t* CopyBetweenFill(const uint8_t* row, size_t bytes, ptrdiff_t offsetA,
                               ptrdiff_t offsetB, uint8_t fill, uint8_t* scratch);
void ShiftMaskedSse2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
void ShiftMaskedAvx2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
void ShiftTwoSse2(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA, ptrdiff_t offsetB,
                  uint32_t maskB, uint8_t fill, uint8_t* scratch);
void ShiftTwoAvx2(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA, ptrdiff_t offsetB,
                  uint32_t maskB, uint8_t fill, uint8_t* scratch);
