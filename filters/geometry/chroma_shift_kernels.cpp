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

void ToYccRow(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
              uint8_t* cr, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const Ycc c = ToYcc(tables, bgrx[4 * x], bgrx[4 * x + 1], bgrx[4 * x + 2]);
    y[x] = c.y;
    cb[x] = c.cb;
    cr[x] = c.cr;
  }
}

void ToBgrxRow(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
               const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  for (int32_t x = 0; x < width; ++x) ToBgrx(tables, {y[x], cb[x], cr[x]}, bgrx + 4 * x);
}

}  // namespace

void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu) {
  kernels = {&ToYccRow, &ToBgrxRow, &ShiftMasked};
  if (cpu.sse2) kernels = {&ToYccRowSse2, &ToBgrxRowSse2, &ShiftMaskedSse2};
  if (cpu.avx2) kernels = {&ToYccRowAvx2, &ToBgrxRowAvx2, &ShiftMaskedAvx2};
}
