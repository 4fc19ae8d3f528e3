// The lookup tables of Sat/Hue/Bright/Contr, built once per Start (and per preview update) so
// that a frame costs only lookups, additions and shifts.
#pragma once

#include <cstdint>

struct SaturationSettings {
  int16_t saturation = 0;  // percent; factor 1 + saturation / 100
  int16_t hue = 0;         // degrees
  int16_t brightness = 0;  // added to the luma before the contrast factor
  int16_t contrast = 0;    // percent; factor 1 + contrast / 100
  bool blackAndWhite = false;
  bool fullRange = false;  // YCbCr clamped to 0..255 instead of 16..235 / 16..240
};

// A YCbCr table written as the integer step it is: value = clamp((factor * i + offset) / 100,
// low, high), rounding down. Vector code evaluates it in 16-bit lanes without lookups, which is
// exact while 0 <= factor <= 257 and the bounds are reachable; `exact` says so (and that the
// step equals the table at every index).
struct LinearByteMap {
  bool exact;
  int32_t factor;
  int32_t offset;
  int32_t low, high;
};

// The hue table written as the integer rotation it is. For p = Cb - 128 and q = Cr - 128 each
// output is clamp(128 + ((p * high[0] + q * high[1] + ((p * low[0] + q * low[1]) >> 15)
// + 4096) >> 13), low bound, high bound): coefficients in 1/2^28 units, split into their high
// and low 15 bits so that vector code evaluates both halves with 16-bit multiply-adds. `exact`
// says that this equals the table at every index.
struct HueTurn {
  bool exact;
  int16_t cbHigh[2], cbLow[2];
  int16_t crHigh[2], crLow[2];
  int32_t low, high;
};

// The tables of 32-bit RGB written as the integer products they are: entry i of table k is
// i * whole[k] + ((i * high[k] + ((i * low[k]) >> 16) + 64) >> 7), the fraction of the
// coefficient in 1/2^23 units split at 16 bits, so that vector code evaluates it in 16-bit
// lanes. `grey` says that every entry of k[0..2] matches and that their sum and the luma offset
// fit in 16 bits; `colour` the same of all nine tables with their channel offsets, and that k[1]
// and k[7], k[2] and k[5], k[3] and k[6] are equal.
struct RgbSteps {
  bool colour;
  bool grey;
  int16_t whole[9];
  uint16_t high[9], low[9];
};

// Entries and sums are 32 bits wide, so settings beyond +100 (which scripts and the dialog
// accept) scale as intended instead of wrapping at 16 bits.
struct SaturationTables {
  // 32-bit RGB: the nine matrix coefficients times the input value, in 1/64 units; in black and
  // white only k[0..2] are used, as the grey weights.
  int32_t k[9][256];
  int32_t redOffset, greenOffset, blueOffset;  // brightness term in 1/64 units, plus 32
  int32_t lumaOffset;                          // same value as the red offset
  int32_t chromaOffset;                        // neutral-chroma term; 8224 in black and white
  RgbSteps rgbSteps;
  // YCbCr: final values. Cb and Cr share one table; in black and white it gives 128.
  uint8_t luma[256];
  uint8_t chroma[256];
  LinearByteMap lumaMap;
  LinearByteMap chromaMap;
  // Index Cb * 256 + Cr, entry Cb' * 256 + Cr'; built only when asked for. The spare last
  // entry lets vector code read every entry as 32 bits.
  uint16_t hue[65536 + 1];
  HueTurn hueTurn;
};

// `withHue`: also build the hue table (needed only by planar chroma with a hue change).
void BuildSaturationTables(const SaturationSettings& settings, SaturationTables& tables,
                           bool withHue);

// The rotation of (Cb, Cr) by `hue` degrees with saturation factor `t`, into `table`.
void BuildHueTable(double t, int16_t hue, int32_t low, int32_t high, uint16_t* table);

// The integer rotation of `table`, and whether it is exact.
HueTurn HueTurnOf(double t, int16_t hue, int32_t low, int32_t high, const uint16_t* table);

// One output of the integer rotation (Cb' with turn.cbHigh / cbLow, Cr' with the others).
int32_t TurnedValue(int32_t p, int32_t q, const int16_t* high, const int16_t* low, int32_t lowest,
                    int32_t highest);
