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

// Entries and sums are 32 bits wide, so settings beyond +100 (which scripts and the dialog
// accept) scale as intended instead of wrapping at 16 bits.
struct SaturationTables {
  // 32-bit RGB: the nine matrix coefficients times the input value, in 1/64 units; in black and
  // white only k[0..2] are used, as the grey weights.
  int32_t k[9][256];
  int32_t redOffset, greenOffset, blueOffset;  // brightness term in 1/64 units, plus 32
  int32_t lumaOffset;                          // same value as the red offset
  int32_t chromaOffset;                        // neutral-chroma term; 8224 in black and white
  // YCbCr: final values. In black and white the chroma tables give 128.
  uint8_t luma[256];
  uint8_t cb[256];
  uint8_t cr[256];
  // Index Cb * 256 + Cr, entry Cb' * 256 + Cr'.
  uint16_t hue[65536];
};

void BuildSaturationTables(const SaturationSettings& settings, SaturationTables& tables);
