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

// `width` pixels of bytes B, G, R, X to as many bytes of Y, Cb and Cr.
using ToYccRowFn = void (*)(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y,
                            uint8_t* cb, uint8_t* cr, int32_t width);
// `width` bytes of Y, Cb and Cr to as many pixels B, G, R, 0.
using ToBgrxRowFn = void (*)(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                             const uint8_t* cr, uint8_t* bgrx, int32_t width);

struct ChromaShiftKernels {
  ToYccRowFn toYcc;
  ToBgrxRowFn toBgrx;
  ShiftMaskedFn shiftMasked;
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
void ShiftMaskedSse2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
void ShiftMaskedAvx2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
