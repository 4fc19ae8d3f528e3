#include "filters/deinterlace/deinterlace_kernels.h"

void AverageRowsRoundDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void AverageRowsRoundUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void AverageRowsRoundDownClearX(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i & 3) == 3 ? 0 : static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void TrilinearRow(uint8_t* out, const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                  size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

void TrilinearRowKeepX(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                       const uint8_t* below, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i & 3) == 3 ? middle[i]
                          : static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

namespace {

bool MultipleOf(ptrdiff_t value, ptrdiff_t step) { return value % step == 0; }

AverageRowsFn PlainAverage(const PlaneTraits& plane) {
  return plane.rgb32 ? &AverageRowsRoundDownClearX : &AverageRowsRoundDown;
}

TrilinearRowFn PlainTrilinear(const PlaneTraits& plane) {
  return plane.rgb32 ? &TrilinearRowKeepX : &TrilinearRow;
}

}  // namespace

PlaneRoutines PickPlaneRoutines(const CpuFeatures& cpu, const PlaneTraits& plane) {
  PlaneRoutines routines{};
  const auto rowBytes = static_cast<ptrdiff_t>(plane.rowBytes);
  // Planar rows whose width is not a multiple of 4 do not fit the 4-byte blocks.
  const bool blocksFit = !plane.planarOrY8 || MultipleOf(rowBytes, 4);

  if (cpu.sse2 && MultipleOf(rowBytes, 16) && MultipleOf(plane.sourcePitch, 16) &&
      MultipleOf(plane.destinationPitch, 16)) {
    routines.average = &AverageRowsRoundUpUnaligned16;
    routines.averageAligned = &AverageRowsRoundUpAligned16;
  } else if (cpu.sse2 || cpu.integerSse) {
    routines.average = blocksFit ? &AverageRowsRoundUpBlocks : &AverageRowsRoundDown;
  } else if (cpu.mmx) {
    routines.average = &AverageRowsRoundDownBlocks;
  } else {
    routines.average = PlainAverage(plane);
  }
  if (routines.averageAligned == nullptr) routines.averageAligned = routines.average;

  // The integer-SSE flag alone brings no three-tap routine of its own.
  routines.trilinear =
      (cpu.sse2 || cpu.mmx) && blocksFit ? &TrilinearRowBlocks : PlainTrilinear(plane);
  routines.trilinearInPlace = PlainTrilinear(plane);
  return routines;
}
