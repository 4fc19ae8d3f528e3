#include "filters/geometry/chroma_shift_kernels.h"

namespace {

void MergeBytes(uint8_t* out, const uint8_t* in, const uint8_t* from, size_t bytes, uint32_t mask) {
  for (size_t j = 0; j < bytes; ++j) {
    const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
    out[j] = static_cast<uint8_t>((in[j] & ~m) | (from[j] & m));
  }
}

}  // namespace

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu) {
  kernels.merge = &MergeBytes;
  InitChromaShiftKernelsSse2(kernels, cpu);
}
