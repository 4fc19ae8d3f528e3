/*
 * Computes the median of a sample's window and lets MedianDecision keep, replace or mark the
 * centre sample, for one output row or a range of its columns. The table starts with the histogram
 * routine in every entry, and the SSE2 and AVX2 fillers then run over it if the CPU has them. For
 * the square shape the span functions read columns that SortMedianColumns has already sorted into
 * row.scratch, so that call must come first.
 */
#include "filters/noise/median_kernels.h"

#include "filters/noise/median_lanes.h"
#include "filters/noise/median_networks.h"

namespace {

// Columns on each side of the centre, and rows above and below it.
int32_t ColumnReach(int shape, int32_t radius) { return shape == MedianVertical ? 0 : radius; }
int32_t RowReach(int shape, int32_t radius) { return shape == MedianHorizontal ? 0 : radius; }

const uint8_t* CentreRow(const MedianRow& row, int shape) {
  return row.top + row.pitch * RowReach(shape, row.radius);
}

// The window median by a running histogram of the window, moved one column at a time; the
// median is the smallest value with at least (n + 1) / 2 samples at or below it.
template <int Shape>
void AnyRadiusRow(const MedianRow& row) {
  const int32_t rx = ColumnReach(Shape, row.radius);
  const int32_t ry = RowReach(Shape, row.radius);
  if (row.width < 2 * rx + 1) return;
  const int32_t rows = 2 * ry + 1;
  // For a 3x3 window this is (9 + 1) / 2 = 5, the fifth smallest sample.
  const int32_t rank = (rows * (2 * rx + 1) + 1) / 2;
  int32_t histogram[256] = {};
  const uint8_t* centre = CentreRow(row, Shape);
  // Adds (+1) or removes (-1) one window column and keeps `below` equal to the number of window
  // samples under the current median.
  auto column = [&](int32_t x, int32_t delta, int32_t median, int32_t& below) {
    const uint8_t* sample = row.top + x;
    for (int32_t r = 0; r < rows; ++r, sample += row.pitch) {
      histogram[*sample] += delta;
      if (*sample < median) below += delta;
    }
  };
  int32_t median = 0, below = 0;
  for (int32_t x = 0; x <= 2 * rx; ++x) column(x, 1, median, below);
  // Each step restores below < rank <= below + histogram[median]: the first walk goes down when
  // too many samples lie under the median, the second goes up when too few reach it. Samples 10,
  // 200, 30 have rank 2; the walk passes 10 with below = 1 and stops at 30.
  for (int32_t x = rx; x < row.width - rx; ++x) {
    if (x > rx) {
      column(x - rx - 1, -1, median, below);
      column(x + rx, 1, median, below);
    }
    while (below >= rank) below -= histogram[--median];
    while (below + histogram[median] < rank) below += histogram[median++];
    row.out[x] = MedianDecision(centre[x], static_cast<uint8_t>(median), row.threshold, row.test);
  }
}

template <int Radius>
void SpanOf(const MedianRow& row, int shape, int32_t begin, int32_t end) {
  constexpr int32_t n = 2 * Radius + 1;
  const uint8_t* centre = CentreRow(row, shape);
  for (int32_t x = begin; x < end; ++x) {
    uint8_t v[n * n];
    uint8_t median;
    if (shape == MedianSquare) {
      // Rank r of column c goes to v[c * n + r], so scratch must hold sorted columns from begin -
      // Radius to end - 1 + Radius.
      for (int32_t c = 0; c < n; ++c)
        for (int32_t r = 0; r < n; ++r) v[c * n + r] = row.scratch[r * row.width + x - Radius + c];
      if constexpr (Radius == 1) {
        median = MiddleOfSortedColumns3x3<ScalarLanes>(v);
      } else {
        median = MiddleOfSortedColumns5x5<ScalarLanes>(v);
      }
    } else {
      for (int32_t i = 0; i < n; ++i)
        v[i] = shape == MedianHorizontal ? row.top[x - Radius + i] : row.top[i * row.pitch + x];
      if constexpr (Radius == 1) {
        median = MiddleOf3<ScalarLanes>(v);
      } else {
        median = MiddleOf5<ScalarLanes>(v);
      }
    }
    row.out[x] = MedianDecision(centre[x], median, row.threshold, row.test);
  }
}

}  // namespace

void SortMedianColumns(const MedianRow& row, int32_t begin, int32_t end) {
  const int32_t n = 2 * row.radius + 1;
  for (int32_t x = begin; x < end; ++x) {
    // Five entries cover radius 2, so the radius must be 1 or 2 here.
    uint8_t v[5];
    for (int32_t r = 0; r < n; ++r) v[r] = row.top[r * row.pitch + x];
    if (n == 3) {
      SortColumn3<ScalarLanes>(v);
    } else {
      SortColumn5<ScalarLanes>(v);
    }
    // Neighbouring windows share these sorted columns, so one sort serves up to n outputs.
    for (int32_t r = 0; r < n; ++r) row.scratch[r * row.width + x] = v[r];
  }
}

void MedianSpanRadius1(const MedianRow& row, int shape, int32_t begin, int32_t end) {
  SpanOf<1>(row, shape, begin, end);
}

void MedianSpanRadius2(const MedianRow& row, int shape, int32_t begin, int32_t end) {
  SpanOf<2>(row, shape, begin, end);
}

void FillPlainMedianKernels(MedianKernels& kernels) {
  // One sample at a time, the running histogram beats the min/max programs at every radius.
  const MedianRowFn histogram[kMedianShapes] = {
      &AnyRadiusRow<MedianSquare>, &AnyRadiusRow<MedianHorizontal>, &AnyRadiusRow<MedianVertical>};
  for (int shape = 0; shape < kMedianShapes; ++shape)
    kernels.anyRadius[shape] = kernels.radius1[shape] = kernels.radius2[shape] = histogram[shape];
}

void InitMedianKernels(MedianKernels& kernels, const CpuFeatures& cpu) {
  FillPlainMedianKernels(kernels);
  if (cpu.sse2) FillSse2MedianKernels(kernels);
  if (cpu.avx2) FillAvx2MedianKernels(kernels);
}
