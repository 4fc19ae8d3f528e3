// Row routines of Chroma Shift. Packed 4:2:2 rows move one plane's bytes within the row itself;
// the other bytes stay. Plain routines in chroma_shift_kernels.cpp, vector ones in
// chroma_shift_sse2.cpp and chroma_shift_avx2.cpp; InitChromaShiftKernels picks them once in
// Start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

// In place over `bytes` bytes of a row: the bytes under `mask` (byte j % 4 of it, little-endian)
// take the value found `distance` bytes further on (`left`) or back; the other bytes stay, and
// so do the `distance` bytes that have nothing to take (at the end or the start of the row).
using ShiftMaskedFn = void (*)(uint8_t* row, size_t bytes, size_t distance, bool left,
                               uint32_t mask);

struct ChromaShiftKernels {
  ShiftMaskedFn shiftMasked;
};

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu);

void ShiftMaskedSse2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
void ShiftMaskedAvx2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask);
