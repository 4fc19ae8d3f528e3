/*
 * Converts one row at a time between 8-bit pixels and the 16-bit working samples. The RGB pair
 * reads lookup tables, so BuildVhsIIITables must run first; the YCbCr routines only offset and
 * scale. Nothing is limited on the way in, while the way out adds 8 before shifting right by 4,
 * which rounds to the nearest step, and clamps. No state is kept between calls, so rows may go in
 * any order.
 */
#include "filters/noise/vhs_iii_planes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRedWeight = 0.3008, kGreenWeight = 0.5859, kBlueWeight = 0.1133;

// Halves go upward for negative values too: -2.5 becomes -2, where std::round would give -3.
int16_t Rounded(double value) { return static_cast<int16_t>(std::floor(value + 0.5)); }

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

uint8_t LumaByte(int32_t sample) { return static_cast<uint8_t>(Clamp((sample + 8) >> 4, 16, 235)); }
// The shift floors negative samples, so -24 gives -16 >> 4 = -1 and byte 127. The 128 is added
// before clamping because the limits are byte values.
uint8_t ChromaByte(int32_t sample) {
  return static_cast<uint8_t>(Clamp(((sample + 8) >> 4) + 128, 16, 240));
}

}  // namespace

void BuildVhsIIITables(VhsIIITables& t) {
  for (int i = 0; i < 256; ++i) {
    t.red[i] = Rounded(16 * kRedWeight * i);
    t.green[i] = Rounded(16 * kGreenWeight * i);
    t.blue[i] = Rounded(16 * kBlueWeight * i);
  }
  // Differences may be negative, so every index is moved up by kVhsLargestSample: -4080 lands in
  // entry 0 and 4080 in entry 8160.
  for (int32_t d = -kVhsLargestSample; d <= kVhsLargestSample; ++d) {
    t.greenFromV[d + kVhsLargestSample] = Rounded(-d * kRedWeight / kGreenWeight);
    t.greenFromU[d + kVhsLargestSample] = Rounded(-d * kBlueWeight / kGreenWeight);
  }
}

void VhsRgbInRow(const uint8_t* source, int16_t* y, int16_t* u, int16_t* v, int32_t n,
                 const VhsIIITables& t) {
  for (int32_t x = 0; x < n; ++x) {
    const uint8_t* p = source + 4 * x;
    // Each term was rounded on its own, so white sums to 1227 + 2390 + 462 = 4079, not 4080, and
    // leaves U = V = 1.
    const int32_t luma = t.red[p[2]] + t.green[p[1]] + t.blue[p[0]];
    y[x] = static_cast<int16_t>(luma);
    u[x] = static_cast<int16_t>(16 * p[0] - luma);
    v[x] = static_cast<int16_t>(16 * p[2] - luma);
  }
}

void VhsRgbOutRow(const int16_t* y, const int16_t* u, const int16_t* v, uint8_t* destination,
                  int32_t n, const VhsIIITables& t) {
  for (int32_t x = 0; x < n; ++x) {
    uint8_t* p = destination + 4 * x;
    const int32_t luma = y[x] + 8;
    // The lookups are unchecked: u and v must stay within ±4080.
    const int32_t green =
        luma + t.greenFromV[v[x] + kVhsLargestSample] + t.greenFromU[u[x] + kVhsLargestSample];
    // Clamping precedes the narrowing cast, so overshoot cannot wrap: white gives 4079 + 8 + 1 =
    // 4088, limited to 4080, hence 255.
    p[0] = static_cast<uint8_t>(Clamp(luma + u[x], 0, kVhsLargestSample) >> 4);
    p[1] = static_cast<uint8_t>(Clamp(green, 0, kVhsLargestSample) >> 4);
    p[2] = static_cast<uint8_t>(Clamp(luma + v[x], 0, kVhsLargestSample) >> 4);
    p[3] = 0;
  }
}

void VhsPackedInRow(const uint8_t* source, int16_t* y, int16_t* u, int16_t* v, int32_t pairs,
                    VhsPairBytes at) {
  for (int32_t i = 0; i < pairs; ++i) {
    const uint8_t* pair = source + 4 * i;
    y[2 * i] = static_cast<int16_t>(16 * pair[at.y0]);
    y[2 * i + 1] = static_cast<int16_t>(16 * pair[at.y1]);
    u[i] = static_cast<int16_t>(16 * (pair[at.u] - 128));
    v[i] = static_cast<int16_t>(16 * (pair[at.v] - 128));
  }
}

void VhsPackedOutRow(const int16_t* y, const int16_t* u, const int16_t* v, uint8_t* destination,
                     int32_t pairs, VhsPairBytes at) {
  for (int32_t i = 0; i < pairs; ++i) {
    uint8_t* pair = destination + 4 * i;
    pair[at.y0] = LumaByte(y[2 * i]);
    pair[at.y1] = LumaByte(y[2 * i + 1]);
    pair[at.u] = ChromaByte(u[i]);
    pair[at.v] = ChromaByte(v[i]);
  }
}

void VhsPlaneInRow(const uint8_t* source, int16_t* samples, int32_t n, bool chroma) {
  const int32_t centre = chroma ? 128 : 0;
  for (int32_t x = 0; x < n; ++x) samples[x] = static_cast<int16_t>(16 * (source[x] - centre));
}

void VhsPlaneOutRow(const int16_t* samples, uint8_t* destination, int32_t n, bool chroma) {
  if (chroma) {
    for (int32_t x = 0; x < n; ++x) destination[x] = ChromaByte(samples[x]);
  } else {
    for (int32_t x = 0; x < n; ++x) destination[x] = LumaByte(samples[x]);
  }
}
