// Converts one planar 4:2:0 picture into 4:2:2: packed YUYV or UYVY, or planar 4:2:2. Luma is
// copied; every output row's chroma is interpolated vertically from the 4:2:0 chroma rows, as
// progressive material, as interlaced material (each field from its own chroma rows), or per
// chroma sample by whether the two fields disagree there (automatic; the test mode paints those
// places instead). Auto YUY2 converts its frames with it and IVTC its 4:2:0 analysis pictures.
//
// The caller checks the size: width at least 1; height even and at least 2 for the progressive
// mode, a multiple of 4 and at least 8 for the others. Pitches may be negative or padded;
// source and destination must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/geometry/auto_yuy2_kernels.h"

enum class ChromaInterpolation : uint8_t {
  Progressive = 0,
  Interlaced = 1,
  Automatic = 2,
  Test = 3
};

enum class Layout422 : uint8_t { Yuyv, Uyvy, Planar };

struct Picture420 {
  const uint8_t* luma;
  const uint8_t* cb;
  const uint8_t* cr;
  ptrdiff_t lumaPitch;
  ptrdiff_t cbPitch;
  ptrdiff_t crPitch;
  int32_t width;   // luma samples; chroma rows hold (width + 1) / 2
  int32_t height;  // luma rows; chroma planes hold height / 2
};

// Packed layouts use plane 0 only; planar chroma planes are (width + 1) / 2 by height.
struct Picture422 {
  Layout422 layout;
  uint8_t* data[3];
  ptrdiff_t pitch[3];
};

// What a conversion works with: the routines (the plain ones, or a processor path's), the weight
// tables, and, for the automatic and test modes, three rows of (width + 1) / 2 bytes that hold
// the comb flags of the chroma rows judged so far.
struct ConversionTools {
  const AutoYuy2Kernels* kernels;
  const ChromaWeightTables* tables;
  uint8_t* flagRows[3];
};

// `threshold` is the least difference from both vertical neighbours that makes a chroma
// extremum count as combing (automatic and test modes).
void Convert420To422(const Picture420& source, const Picture422& destination,
                     ChromaInterpolation mode, uint8_t threshold, const ConversionTools& tools);
