// Row routines of Sat/Hue/Bright/Contr. Every routine gives the same bytes: the sums are clipped
// to 0..255 on every path, where the vector path would otherwise saturate and the plain one wrap.
#pragma once

#include <cstdint>

#include "filters/colour/saturation_tables.h"
#include "frame/cpu_features.h"

// The tables of a row's even and odd bytes (luma and chroma of a packed row; the same table
// twice for a plane), with their steps for the vector code.
struct ByteMaps {
  const uint8_t* evenTable;
  const uint8_t* oddTable;
  LinearByteMap even;
  LinearByteMap odd;
};

struct SaturationKernels {
  // n pixels of B G R X through the colour matrix; the fourth byte becomes 0.
  void (*rgbColour)(const uint8_t* source, uint8_t* destination, int32_t n,
                    const SaturationTables& tables);
  // The same on the vector path, taken only for an even number of pixels.
  void (*rgbColourPairs)(const uint8_t* source, uint8_t* destination, int32_t n,
                         const SaturationTables& tables);
  // n pixels of B G R X to grey (Y', Y', Y', 0).
  void (*rgbGrey)(const uint8_t* source, uint8_t* destination, int32_t n,
                  const SaturationTables& tables);
  // n bytes of a YCbCr row, the even ones through one table and the odd ones through another.
  void (*mapBytes)(const uint8_t* source, uint8_t* destination, int32_t n, const ByteMaps& maps);
  // n co-sited (Cb, Cr) pairs through the hue table; the outputs may be the inputs.
  void (*turnHue)(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut, int32_t n,
                  const SaturationTables& tables);
};

void InitSaturationKernels(SaturationKernels& kernels, const CpuFeatures& cpu);

// The plain routines, for the vector routines' tails and the kernel check.
void SaturationRgbColourRow(const uint8_t* source, uint8_t* destination, int32_t n,
                            const SaturationTables& tables);
void SaturationRgbGreyRow(const uint8_t* source, uint8_t* destination, int32_t n,
                          const SaturationTables& tables);

void SaturationMapBytesRow(const uint8_t* source, uint8_t* destination, int32_t n,
                           const ByteMaps& maps);
void SaturationTurnHueRow(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                          int32_t n, const SaturationTables& tables);

// Vector routines (saturation_sse2.cpp). The RGB ones take the tables' integer products 8 pixels
// at a time where they are exact (saturation_rgb_sse2.cpp, answering whether it did), else the
// tables.
bool SaturationRgbProductsRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                                  const SaturationTables& tables, bool grey);
void SaturationRgbColourRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                                const SaturationTables& tables);
void SaturationRgbGreyRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                              const SaturationTables& tables);
// 16 pixels at a time by the tables' integer products when they are exact
// (saturation_rgb_avx2.cpp), else the SSE2 routine.
void SaturationRgbColourRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                                const SaturationTables& tables);
void SaturationRgbGreyRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                              const SaturationTables& tables);
// Evaluates the steps when both are exact, else the tables.
void SaturationMapBytesRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                               const ByteMaps& maps);
// The same 32 bytes at a time (saturation_avx2.cpp); steps that need their clamps, and short
// rows, go to the SSE2 routine.
void SaturationMapBytesRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                               const ByteMaps& maps);

// The hue rotation evaluated as its integer form when that is exact (saturation_hue_sse2.cpp,
// saturation_hue_avx2.cpp); otherwise the plain lookups, or on AVX2 gathered ones.
void SaturationTurnHueRowSse2(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                              int32_t n, const SaturationTables& tables);
void SaturationTurnHueRowAvx2(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                              int32_t n, const SaturationTables& tables);
