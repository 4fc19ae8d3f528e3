// Row routines of the 32-bit RGB VHS filters (VHS I, VHS II), plain (vhs_kernels.cpp) and
// vector (vhs_sse2.cpp), in a table filled once per Start. A pixel is averaged only when its R,
// G and B all pass the quiet test; the running planes carry each pixel's recent value.
#pragma once

#include <cstdint>

#include "filters/noise/division_table.h"
#include "filters/noise/vhs_quiet_test.h"
#include "frame/cpu_features.h"

// One row: the rows of the window's frames by component (0 = R, 1 = G, 2 = B), the running
// values, and the output pixels (B, G, R into bytes 0 to 2; byte 3 is left alone).
struct VhsRow {
  // Backward rule: frame[0] = C, frame[1] = X1 (previous), frame[2] = X2 (the one before).
  // Centred rules: frame[0 .. 4] = P2, P1, C, F1, F2.
  const uint8_t* frame[5][3];
  uint8_t* running[3];
  uint8_t* out;
  int32_t width;  // pixels
  VhsLevels levels;
  int32_t weight;  // K; the divisor is K + 3
  const ByteDivisionTable* table;
};

using VhsRowFn = void (*)(const VhsRow& row);
// B, G, R, X pixels into the R, G and B rows of a frame.
using SplitRgbRowFn = void (*)(const uint8_t* pixels, uint8_t* r, uint8_t* g, uint8_t* b,
                               int32_t width);

struct VhsKernels {
  SplitRgbRowFn split;
  // Against the two frames before: quiet pixels become T[C + X1 + X2 + K·Z] and so does their
  // running value; the others keep C and their running value becomes ⌊(C + X1) / 2⌋.
  VhsRowFn backward;
  // The first quiet rule of past, future and both sides gives the pixel, else it keeps C; the
  // running value takes the new value.
  VhsRowFn centred;
};

// Plain routines first, then the SSE2 ones when the host reports SSE2.
void InitVhsKernels(VhsKernels& kernels, const CpuFeatures& cpu);
void FillSse2VhsKernels(VhsKernels& kernels);

// The plain routines over pixels [begin, end): the vector routines finish their rows with them.
void SplitRgbSpan(const uint8_t* pixels, uint8_t* r, uint8_t* g, uint8_t* b, int32_t begin,
                  int32_t end);
void VhsBackwardSpan(const VhsRow& row, int32_t begin, int32_t end);
void VhsCentredSpan(const VhsRow& row, int32_t begin, int32_t end);

// ⌊(2·S + D) / (2·D)⌋ = T[S] as (2·S + D) · M >> 16, exact for every sum up to 255 · 11.
constexpr int32_t VhsQuotientMultiplier(int32_t divisor) {
  return (65536 + 2 * divisor - 1) / (2 * divisor);
}
