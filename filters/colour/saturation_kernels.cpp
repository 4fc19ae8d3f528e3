#include "filters/colour/saturation_kernels.h"

#include <algorithm>

namespace {

inline uint8_t Clip(int32_t sum) { return static_cast<uint8_t>(std::clamp(sum >> 6, 0, 255)); }

}  // namespace

void SaturationRgbColourRow(const uint8_t* source, uint8_t* destination, int32_t n,
                            const SaturationTables& t) {
  for (int32_t x = 0; x < n; ++x) {
    const uint8_t b = source[4 * x], g = source[4 * x + 1], r = source[4 * x + 2];
    destination[4 * x] = Clip(t.k[6][r] + t.k[7][g] + t.k[8][b] + t.blueOffset);
    destination[4 * x + 1] = Clip(t.k[3][r] + t.k[4][g] + t.k[5][b] + t.greenOffset);
    destination[4 * x + 2] = Clip(t.k[0][r] + t.k[1][g] + t.k[2][b] + t.redOffset);
    destination[4 * x + 3] = 0;
  }
}

void SaturationRgbGreyRow(const uint8_t* source, uint8_t* destination, int32_t n,
                          const SaturationTables& t) {
  for (int32_t x = 0; x < n; ++x) {
    const uint8_t b = source[4 * x], g = source[4 * x + 1], r = source[4 * x + 2];
    const uint8_t grey = Clip(t.k[0][r] + t.k[1][g] + t.k[2][b] + t.lumaOffset);
    destination[4 * x] = destination[4 * x + 1] = destination[4 * x + 2] = grey;
    destination[4 * x + 3] = 0;
  }
}

void SaturationMapBytesRow(const uint8_t* source, uint8_t* destination, int32_t n,
                           const ByteMaps& maps) {
  int32_t x = 0;
  for (; x + 2 <= n; x += 2) {
    destination[x] = maps.evenTable[source[x]];
    destination[x + 1] = maps.oddTable[source[x + 1]];
  }
  if (x < n) destination[x] = maps.evenTable[source[x]];
}

// Integer SSE takes one pixel at a time and gives the plain routine's bytes, so it shares its
// code; SSE2 works on pixel pairs.
void InitSaturationKernels(SaturationKernels& kernels, const CpuFeatures& cpu) {
  kernels.rgbColour = SaturationRgbColourRow;
  kernels.rgbColourPairs = SaturationRgbColourRow;
  kernels.rgbGrey = SaturationRgbGreyRow;
  kernels.mapBytes = SaturationMapBytesRow;
  if (cpu.sse2) {
    kernels.mapBytes = SaturationMapBytesRowSse2;
    if (cpu.avx2) kernels.mapBytes = SaturationMapBytesRowAvx2;
    kernels.rgbColourPairs = SaturationRgbColourRowSse2;
    kernels.rgbGrey = SaturationRgbGreyRowSse2;
  }
}
