// Row routines of Median: the thresholded window median of one output row, plain
// (median_kernels.cpp) and vector (median_sse2.cpp), in a table filled once per Start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/cpu_features.h"

enum MedianShape : uint8_t { MedianSquare = 0, MedianHorizontal = 1, MedianVertical = 2 };
constexpr int kMedianShapes = 3;

// One output row. The window's source rows are `top`, `top + pitch`, ... (2·radius + 1 of them
// for the square and vertical shapes, the one row for the horizontal shape); the centre row is
// the middle one. The routine writes out[x] for radius ≤ x < width − radius (square and
// horizontal) or for every x (vertical), and nothing else; it writes nothing when the row is
// narrower than the window.
struct MedianRow {
  const uint8_t* top;
  ptrdiff_t pitch;
  uint8_t* out;
  int32_t width;
  int32_t radius;  // 1 or more
  uint8_t threshold;
  bool test;  // replaced samples become 255 instead of the median
  // Square windows of radius 1 and 2: room for (2·radius + 1) rows of `width` bytes.
  uint8_t* scratch;
};

using MedianRowFn = void (*)(const MedianRow& row);

// Bytes of scratch a row of `width` samples needs.
inline size_t MedianScratchBytes(int32_t width) { return 5 * static_cast<size_t>(width); }

struct MedianKernels {
  MedianRowFn anyRadius[kMedianShapes];  // a running histogram
  MedianRowFn radius1[kMedianShapes];    // the vector paths: min/max programs
  MedianRowFn radius2[kMedianShapes];

  MedianRowFn For(int shape, int32_t radius) const {
    if (radius == 1) return radius1[shape];
    if (radius == 2) return radius2[shape];
    return anyRadius[shape];
  }
};

// Plain routines first, then the SSE2 ones when the host reports SSE2, then the AVX2 ones when
// the processor has AVX2 as well.
void InitMedianKernels(MedianKernels& kernels, const CpuFeatures& cpu);

// The plain table, and the SSE2 and AVX2 routines laid over a table.
void FillPlainMedianKernels(MedianKernels& kernels);
void FillSse2MedianKernels(MedianKernels& kernels);
void FillAvx2MedianKernels(MedianKernels& kernels);

// The kept, replaced or marked sample.
inline uint8_t MedianDecision(uint8_t sample, uint8_t median, uint8_t threshold, bool test) {
  const int difference = sample > median ? sample - median : median - sample;
  if (difference <= threshold) return sample;
  return test ? 255 : median;
}

// The plain small-radius routines over columns [begin, end) of the output: the vector
// routines finish their rows with them.
void MedianSpanRadius1(const MedianRow& row, int shape, int32_t begin, int32_t end);
void MedianSpanRadius2(const MedianRow& row, int shape, int32_t begin, int32_t end);
// Sorts the window's columns [begin, end) into the scratch rows (rank r at scratch + r·width).
void SortMedianColumns(const MedianRow& row, int32_t begin, int32_t end);
