#include "filters/geometry/chroma_shift_kernels.h"

namespace {

inline uint8_t Merged(uint8_t kept, uint8_t taken, uint32_t mask, size_t j) {
  const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
  return static_cast<uint8_t>((kept & ~m) | (taken & m));
}

// Each byte is written after the byte it takes from has been read: forwards for a move to the
// left, backwards for one to the right.
void ShiftMasked(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask) {
  if (distance >= bytes) return;
  if (left) {
    for (size_t j = 0; j + distance < bytes; ++j)
      row[j] = Merged(row[j], row[j + distance], mask, j);
  } else {
    for (size_t j = bytes; j-- > distance;) row[j] = Merged(row[j], row[j - distance], mask, j);
  }
}

}  // namespace

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu) {
  kernels.shiftMasked = &ShiftMasked;
  if (cpu.sse2) kernels.shiftMasked = &ShiftMaskedSse2;
  if (cpu.avx2) kernels.shiftMasked = &ShiftMaskedAvx2;
}
