/*
 * Computes blended and rebuilt rows byte by byte, and fills the kernel table with these routines
 * before the SSE2 set may replace them. The table entries run a span over a whole row with the
 * fourth-byte choice fixed.
 */
#include "filters/deinterlace/deinterlace_ii_kernels.h"

namespace {

inline uint8_t Rebuilt(const RebuildRows& r, int32_t i) {
  // The weights add up to 16, so flat rows of 100 give 1608, and 1608 >> 4 is 100 again.
  const int v = 8 * (r.above[i] + r.below[i]) + 2 * (r.previous[i] + r.next[i]) -
                (r.previousUp[i] + r.previousDown[i] + r.nextUp[i] + r.nextDown[i]) + 8;
  // 4096 is the first sum whose shift would give 256, which no longer fits a byte.
  return v < 0 ? 0 : v >= 4096 ? 255 : static_cast<uint8_t>(v >> 4);
}

void Blend(uint8_t* out, const uint8_t* row, const uint8_t* below, int32_t bytes) {
  BlendSpan(out, row, below, 0, bytes, false);
}
void BlendKeepX(uint8_t* out, const uint8_t* row, const uint8_t* below, int32_t bytes) {
  BlendSpan(out, row, below, 0, bytes, true);
}
void Rebuild(uint8_t* out, const RebuildRows& rows, int32_t bytes) {
  RebuildSpan(out, rows, 0, bytes, false);
}
void RebuildKeepX(uint8_t* out, const RebuildRows& rows, int32_t bytes) {
  RebuildSpan(out, rows, 0, bytes, true);
}

}  // namespace

void BlendSpan(uint8_t* out, const uint8_t* row, const uint8_t* below, int32_t begin, int32_t end,
               bool keepX) {
  for (int32_t i = begin; i < end; ++i)
    out[i] = keepX && (i & 3) == 3 ? row[i] : static_cast<uint8_t>((row[i] + below[i]) >> 1);
}

void RebuildSpan(uint8_t* out, const RebuildRows& rows, int32_t begin, int32_t end, bool keepX) {
  // i counts from the start of the row, not from begin, so the fourth byte is still found when a
  // span starts mid-row.
  for (int32_t i = begin; i < end; ++i)
    out[i] = keepX && (i & 3) == 3 ? rows.above[i] : Rebuilt(rows, i);
}

void InitDeinterlaceIIKernels(DeinterlaceIIKernels& kernels, const CpuFeatures& cpu) {
  kernels = {&Blend, &BlendKeepX, &Rebuild, &RebuildKeepX};
  if (cpu.sse2) InitDeinterlaceIIKernelsSse2(kernels);
}
