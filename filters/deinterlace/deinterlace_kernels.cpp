/*
 * Averages and filters rows in plain code, and decides which routine each plane gets. The table
 * starts from the plain set, and the processor paths then overwrite slots and flags. The choice
 * for a plane reads that finished table together with the plane's row length and pitches, so the
 * table must be filled first.
 */
#include "filters/deinterlace/deinterlace_kernels.h"

namespace {

void AverageRowsRoundDown(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

// For 3 and 4 this gives 4 where the truncating average gives 3, so swapping the two changes the
// picture.
void AverageRowsRoundUp(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) >> 1);
}

void AverageRowsRoundDownClearX(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i & 3) == 3 ? 0 : static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void TrilinearRow(uint8_t* out, const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                  size_t bytes) {
  // Adding 2 before the shift rounds to nearest: 10, 20 and 31 give 83 >> 2 = 20.
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

void TrilinearRowKeepX(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                       const uint8_t* below, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i & 3) == 3 ? middle[i]
                          : static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

void TrilinearRowPair(uint8_t* out0, uint8_t* out1, const uint8_t* r0, const uint8_t* r1,
                      const uint8_t* r2, const uint8_t* r3, size_t bytes) {
  TrilinearRow(out0, r0, r1, r2, bytes);
  TrilinearRow(out1, r1, r2, r3, bytes);
}

// The values follow the member order of DeinterlaceKernels. Plain code has no alignment needs, so
// the rounding-up average fills the aligned slot too.
constexpr DeinterlaceKernels kPlain = {
    &AverageRowsRoundDown,
    &AverageRowsRoundUp,
    &AverageRowsRoundUp,
    &AverageRowsRoundDownClearX,
    &TrilinearRow,
    &TrilinearRowKeepX,
    &TrilinearRowPair,
    false,
    true,
    true,
    false,
};

bool MultipleOf(ptrdiff_t value, ptrdiff_t step) { return value % step == 0; }

}  // namespace

// The order matters: the plain table overwrites every slot, and a later path wins over an earlier
// one.
void InitDeinterlaceKernels(DeinterlaceKernels& kernels, const CpuFeatures& cpu) {
  kernels = kPlain;
  InitDeinterlaceKernelsSse2(kernels, cpu);
  InitDeinterlaceKernelsAvx2(kernels, cpu);
}

PlaneRoutines PickPlaneRoutines(const DeinterlaceKernels& kernels, const PlaneTraits& plane) {
  const auto rowBytes = static_cast<ptrdiff_t>(plane.rowBytes);
  // Planar rows whose width is not a multiple of 4 do not fit the 4-byte blocks: they keep the
  // truncating average and the plain three-tap filter on every path.
  const bool ragged = plane.planarOrY8 && !MultipleOf(rowBytes, 4);
  // Pitches count as well as the row length: with steps of whole 16-byte blocks, every row is
  // aligned once the first one is. Such a plane is never ragged.
  const bool wholeBlocks = kernels.wholeBlockRows && MultipleOf(rowBytes, 16) &&
                           MultipleOf(plane.sourcePitch, 16) &&
                           MultipleOf(plane.destinationPitch, 16);

  PlaneRoutines routines{};
  if (wholeBlocks) {
    routines.average = kernels.averageUp;
    routines.averageAligned = kernels.averageUpAligned;
  } else {
    // A Y8 row of 718 bytes is ragged (718 % 4 = 2) and truncates even where the path rounds up.
    if (ragged || !kernels.averagesRoundUp) {
      routines.average = plane.rgb32 && kernels.rgbAverageClearsX ? kernels.averageDownClearX
                                                                  : kernels.averageDown;
    } else {
      routines.average = kernels.averageUp;
    }
    routines.averageAligned = routines.average;
  }

  const bool keepX = plane.rgb32 && kernels.rgbTrilinearKeepsX;
  routines.trilinear = keepX    ? kernels.trilinearKeepX
                       : ragged ? kPlain.trilinear
                                : kernels.trilinear;
  // The pair routine matches only the table's own trilinear slot; any other choice must go row by
  // row, or paired rows could differ from single ones.
  routines.trilinearPair =
      routines.trilinear == kernels.trilinear ? kernels.trilinearPair : nullptr;
  // Taken from kPlain, not from the table, so the in-place result is the same on every processor.
  routines.trilinearInPlace = plane.rgb32 ? kPlain.trilinearKeepX : kPlain.trilinear;
  return routines;
}
