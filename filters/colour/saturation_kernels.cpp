/*
 * Computes rows from lookup tables, one pixel or byte at a time, and picks by CPU the routines
 * reached through SaturationKernels. The colour and grey loops add table entries in 1/64 units and
 * an offset, then shift and clip the sum; the byte and hue loops only look results up. Vector
 * routines hand short rows or inexact tables down to these loops, so both must round alike.
 */
#include "filters/colour/saturation_kernels.h"

#include <algorithm>

namespace {

// The shift rounds down before the clamp: a sum of -1 stays -1 and becomes 0, 16384 gives 256 and
// becomes 255.
inline uint8_t Clip(int32_t sum) { return static_cast<uint8_t>(std::clamp(sum >> 6, 0, 255)); }

}  // namespace

void SaturationRgbColourRow(const uint8_t* source, uint8_t* destination, int32_t n,
                            const SaturationTables& t) {
  for (int32_t x = 0; x < n; ++x) {
    // The three inputs are copied before the first store, so source and destination may be the
    // same row.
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
  // x is even here, so a single last byte takes evenTable: with n = 5, bytes 0 to 3 went in pairs
  // and byte 4 is left.
  if (x < n) destination[x] = maps.evenTable[source[x]];
}

// Four pairs at a time, so that the lookups of one pair need not wait for the stores of the one
// before (byte stores might otherwise alias the next inputs).
void SaturationTurnHueRow(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                          int32_t n, const SaturationTables& tables) {
  const uint16_t* table = tables.hue;
  int32_t x = 0;
  for (; x + 4 <= n; x += 4) {
    // An entry packs the new cb above the new cr: inputs 100 and 150 read entry 25750, where
    // 0x6E82 would give 110 and 130.
    const uint16_t e0 = table[cb[x] * 256 + cr[x]], e1 = table[cb[x + 1] * 256 + cr[x + 1]];
    const uint16_t e2 = table[cb[x + 2] * 256 + cr[x + 2]], e3 = table[cb[x + 3] * 256 + cr[x + 3]];
    cbOut[x] = static_cast<uint8_t>(e0 >> 8);
    cbOut[x + 1] = static_cast<uint8_t>(e1 >> 8);
    cbOut[x + 2] = static_cast<uint8_t>(e2 >> 8);
    cbOut[x + 3] = static_cast<uint8_t>(e3 >> 8);
    crOut[x] = static_cast<uint8_t>(e0 & 0xFF);
    crOut[x + 1] = static_cast<uint8_t>(e1 & 0xFF);
    crOut[x + 2] = static_cast<uint8_t>(e2 & 0xFF);
    crOut[x + 3] = static_cast<uint8_t>(e3 & 0xFF);
  }
  for (; x < n; ++x) {
    const uint16_t turned = table[cb[x] * 256 + cr[x]];
    cbOut[x] = static_cast<uint8_t>(turned >> 8);
    crOut[x] = static_cast<uint8_t>(turned & 0xFF);
  }
}

// Integer SSE takes one pixel at a time and gives the plain routine's bytes, so it shares its
// code; SSE2 works on pixel pairs.
void InitSaturationKernels(SaturationKernels& kernels, const CpuFeatures& cpu) {
  kernels.rgbColour = SaturationRgbColourRow;
  kernels.rgbColourPairs = SaturationRgbColourRow;
  kernels.rgbGrey = SaturationRgbGreyRow;
  kernels.mapBytes = SaturationMapBytesRow;
  kernels.turnHue = SaturationTurnHueRow;
  // The plain routines set above stay unless replaced, as rgbColour does on any CPU. AVX2 counts
  // only together with SSE2, whose routines the AVX2 RGB ones fall back to.
  if (cpu.sse2) {
    kernels.turnHue = cpu.avx2 ? SaturationTurnHueRowAvx2 : SaturationTurnHueRowSse2;
    kernels.mapBytes = SaturationMapBytesRowSse2;
    if (cpu.avx2) kernels.mapBytes = SaturationMapBytesRowAvx2;
    kernels.rgbColourPairs = cpu.avx2 ? SaturationRgbColourRowAvx2 : SaturationRgbColourRowSse2;
    kernels.rgbGrey = cpu.avx2 ? SaturationRgbGreyRowAvx2 : SaturationRgbGreyRowSse2;
  }
}
