// Row routine of Chroma Shift on packed 4:2:2 rows: the bytes of one plane taken from another
// place of the row while the others stay. Plain routine in chroma_shift_kernels.cpp, vector one
// in chroma_shift_sse2.cpp; InitChromaShiftKernels picks it once in Start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

// out[j] = (in[j] & ~m) | (from[j] & m) over `bytes` bytes, where m is byte j % 4 of `mask`
// (little-endian): the row's bytes of one plane come from `from`, the others from `in`.
using MergeBytesFn = void (*)(uint8_t* out, const uint8_t* in, const uint8_t* from, size_t bytes,
                              uint32_t mask);

struct ChromaShiftKernels {
  MergeBytesFn merge;
};

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu);
void InitChromaShiftKernelsSse2(ChromaShiftKernels& kernels, const CpuFeatures& cpu);
