/*
 * Computes the rows of the Yadif filter one byte at a time, as the baseline the kernel table
 * starts from and the fallback the vector routines use for short rows. The row functions fit the
 * table's signatures, two of them by running a span function over [0, n). Clipping reads the
 * spatial prediction as an input row, so that must be computed first. No state survives a call;
 * scratch space comes from the caller.
 */
#include "filters/deinterlace/yadif_kernels.h"

#include <cstdlib>

namespace {

// Direction d of pair j pairs the kept row above at x - d·step with the row below at x + d·step.
constexpr int kDirection[5] = {0, 1, 2, -1, -2};

void AbsDiffRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  for (int32_t x = 0; x < n; ++x) out[x] = static_cast<uint8_t>(std::abs(a[x] - b[x]));
}

void AverageRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  for (int32_t x = 0; x < n; ++x) out[x] = static_cast<uint8_t>((a[x] + b[x] + 1) >> 1);
}

// The inputs are read twice, so `average` must not overlap `a` or `b`.
void TemporalRow(const uint8_t* a, const uint8_t* b, uint8_t* average, uint8_t* difference,
                 int32_t n) {
  AverageRow(a, b, average, n);
  AbsDiffRow(a, b, difference, n);
}

template <ComponentLayout kLayout>
void SpatialRow(const uint8_t* above, const uint8_t* below, uint8_t* pairs, int32_t pairsStride,
                uint8_t* out, int32_t n) {
  SpatialPredictSpan(kLayout, above, below, pairs, pairsStride, out, 0, n);
}

// Rounds up twice, as two chained byte averages do: a=0, b=1, f=0 gives 1, where a single rounding
// of the weighted sum would give 0.
void EdgeRow(const uint8_t* a, const uint8_t* b, const uint8_t* f, uint8_t* out, int32_t n) {
  for (int32_t x = 0; x < n; ++x) {
    const int mean = (a[x] + b[x] + 1) >> 1;
    out[x] = static_cast<uint8_t>((mean + f[x] + 1) >> 1);
  }
}

void ClipRow(const YadifClipRows& rows, uint8_t* out, int32_t n) { ClipSpan(rows, out, 0, n); }

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

void SpatialPredictSpan(ComponentLayout layout, const uint8_t* above, const uint8_t* below,
                        uint8_t* pairs, int32_t pairsStride, uint8_t* out, int32_t begin,
                        int32_t end) {
  if (begin >= end) return;
  uint8_t* mean[5];
  uint8_t* difference[5];
  for (int j = 0; j < 5; ++j) {
    mean[j] = pairs + j * pairsStride;
    difference[j] = pairs + (5 + j) * pairsStride;
  }
  // The scores look one component step to each side.
  const int reach = layout == ComponentLayout::Bytes ? 1 : 4;
  // From begin 0 this starts at a negative x, which lands in the spare bytes before each pairs
  // row. Both input rows are fully read here, before `out` is written.
  for (int32_t x = begin - reach; x < end + reach; ++x) {
    const int step = ComponentStep(layout, x);
    for (int j = 0; j < 5; ++j) {
      const int p = above[x - kDirection[j] * step];
      const int q = below[x + kDirection[j] * step];
      mean[j][x] = static_cast<uint8_t>((p + q + 1) >> 1);
      difference[j][x] = static_cast<uint8_t>(std::abs(p - q));
    }
  }
  for (int32_t x = begin; x < end; ++x) {
    const int step = ComponentStep(layout, x);
    int score[5];
    for (int j = 0; j < 5; ++j)
      score[j] = difference[j][x - step] + difference[j][x] + difference[j][x + step];
    int best = score[0];
    uint8_t prediction = mean[0][x];
    // Direction 2 is tried only once 1 has beaten 0, and ties keep the earlier choice: scores 10,
    // 10, 3 stay with direction 0.
    if (score[1] < score[0]) {
      prediction = mean[1][x];
      best = score[1];
      if (score[2] < score[1]) {
        prediction = mean[2][x];
        best = score[2];
      }
    }
    if (score[3] < best) {
      prediction = mean[3][x];
      if (score[4] < score[3]) prediction = mean[4][x];
    }
    out[x] = prediction;
  }
}

void ClipSpan(const YadifClipRows& rows, uint8_t* out, int32_t begin, int32_t end) {
  for (int32_t x = begin; x < end; ++x) {
    const int d = rows.average[x];
    const int up = rows.up[x];
    const int dn = rows.down[x];
    const int b = rows.before[x];
    const int f = rows.after[x];
    int diff = Max(Max(rows.t0[x], rows.t1[x]), rows.t2[x]);
    // These two terms can only widen the band. With d=100, up=120, dn=130, b=90, f=95, hi is -20
    // and lo -30, so temporal differences of 5 grow to 20 and a prediction of 125 becomes 120.
    const int hi = Max(Max(d - dn, d - up), Min(b - up, f - dn));
    const int lo = Min(Min(d - dn, d - up), Max(b - up, f - dn));
    diff = Max(Max(diff, lo), -hi);
    int value = rows.prediction[x];
    if (value > d + diff) value = d + diff;
    if (value < d - diff) value = d - diff;
    out[x] = static_cast<uint8_t>(value);
  }
}

void InitYadifKernels(YadifKernels& kernels, const CpuFeatures& cpu) {
  // Entries go by position, and absDiff and average share a signature, so swapping them would
  // still compile.
  kernels = {
      AbsDiffRow,
      AverageRow,
      TemporalRow,
      {SpatialRow<ComponentLayout::Bytes>, SpatialRow<ComponentLayout::Rgb32>,
       SpatialRow<ComponentLayout::Yuyv>, SpatialRow<ComponentLayout::Uyvy>},
      EdgeRow,
      ClipRow,
  };
  // AVX2 goes last so that its entries replace the SSE2 ones.
  InitYadifKernelsSse2(kernels, cpu);
  InitYadifKernelsAvx2(kernels, cpu);
}
