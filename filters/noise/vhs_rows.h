// One row of the 32-bit RGB VHS filters (VHS I, VHS II): a pixel is averaged only when its R,
// G and B all pass the quiet test; the running planes carry each pixel's recent value.
#pragma once

#include <cstdint>

#include "filters/noise/division_table.h"
#include "filters/noise/rgb_history.h"
#include "filters/noise/vhs_quiet_test.h"

struct VhsRgbContext {
  const RgbHistory* history;
  const ByteDivisionTable* table;
  VhsLevels levels;
  int32_t weight;  // K
};

// Against the two frames before: quiet pixels become T[C + X1 + X2 + K·Z] and so does their
// running value; the others keep C and their running value becomes ⌊(C + X1) / 2⌋. B, G, R go
// into bytes 0 to 2 of the output pixels; byte 3 is left alone.
void FilterBackwardRow(const VhsRgbContext& context, int current, int previous, int beforeThat,
                       int32_t y, uint8_t* out);

// The centred window of slots (P2, P1, C, F1, F2): the first quiet rule of past, future and
// both sides gives the pixel, else it keeps C; the running value takes the new value.
void FilterCentredRow(const VhsRgbContext& context, const int (&slots)[5], int32_t y, uint8_t* out);
