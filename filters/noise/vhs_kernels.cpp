/*
 * Averages RGB pixels over neighbouring frames, one row per call, through a table of function
 * pointers. Each pixel reads and then rewrites its own running value, so a row must be processed
 * once per frame and in frame order. No pixel looks at its neighbours, which lets a row be split
 * into spans without changing the result.
 */
#include "filters/noise/vhs_kernels.h"

namespace {

// R, G, B of one output pixel into bytes 2, 1, 0.
inline void Store(uint8_t* pixel, const uint8_t (&rgb)[3]) {
  pixel[0] = rgb[2];
  pixel[1] = rgb[1];
  pixel[2] = rgb[0];
}

void SplitRow(const uint8_t* pixels, uint8_t* r, uint8_t* g, uint8_t* b, int32_t width) {
  SplitRgbSpan(pixels, r, g, b, 0, width);
}

void BackwardRow(const VhsRow& row) { VhsBackwardSpan(row, 0, row.width); }
void CentredRow(const VhsRow& row) { VhsCentredSpan(row, 0, row.width); }

}  // namespace

void SplitRgbSpan(const uint8_t* pixels, uint8_t* r, uint8_t* g, uint8_t* b, int32_t begin,
                  int32_t end) {
  for (int32_t x = begin; x < end; ++x) {
    b[x] = pixels[4 * x];
    g[x] = pixels[4 * x + 1];
    r[x] = pixels[4 * x + 2];
  }
}

void VhsBackwardSpan(const VhsRow& row, int32_t begin, int32_t end) {
  const VhsLevels levels = row.levels;
  const ByteDivisionTable& table = *row.table;
  for (int32_t x = begin; x < end; ++x) {
    bool quiet = true;
    // Stops at the first component that fails, since one loud component rules out averaging for
    // the whole pixel.
    for (int k = 0; k < 3 && quiet; ++k)
      quiet = IsQuiet(row.frame[0][k][x], row.frame[1][k][x], row.frame[2][k][x], levels.level1,
                      levels.level2);
    uint8_t result[3];
    for (int k = 0; k < 3; ++k) {
      const int32_t c = row.frame[0][k][x], x1 = row.frame[1][k][x], x2 = row.frame[2][k][x];
      uint8_t& z = row.running[k][x];
      if (quiet) {
        // The sum uses the old running value before z is replaced. With K = 4, values 100, 102, 98
        // and z = 101 give 704, and 704 / 7 rounds to 101.
        result[k] = table[c + x1 + x2 + row.weight * z];
        z = result[k];
      } else {
        result[k] = static_cast<uint8_t>(c);
        z = static_cast<uint8_t>((c + x1) >> 1);
      }
    }
    Store(row.out + 4 * x, result);
  }
}

void VhsCentredSpan(const VhsRow& row, int32_t begin, int32_t end) {
  const ByteDivisionTable& table = *row.table;
  constexpr VhsRuleSet kAllRules{true, true, true};
  for (int32_t x = begin; x < end; ++x) {
    VhsWindow w[3];
    for (int k = 0; k < 3; ++k)
      w[k] = {row.frame[0][k][x], row.frame[1][k][x], row.frame[2][k][x],
              row.frame[3][k][x], row.frame[4][k][x], row.running[k][x]};
    // All three windows go in together, so R, G and B share one rule.
    const VhsRule rule = ChooseVhsRule(w, row.levels, kAllRules);
    uint8_t result[3];
    for (int k = 0; k < 3; ++k) {
      result[k] = rule == VhsRule::None ? static_cast<uint8_t>(w[k].c)
                                        : table[VhsRuleSum(rule, w[k], row.weight)];
      // Unlike the backward routine, a pixel without a rule restarts its running value from C
      // itself.
      row.running[k][x] = result[k];
    }
    Store(row.out + 4 * x, result);
  }
}

void InitVhsKernels(VhsKernels& kernels, const CpuFeatures& cpu) {
  // Assigning the whole struct first gives every pointer a plain routine to fall back on.
  kernels = VhsKernels{&SplitRow, &BackwardRow, &CentredRow};
  if (cpu.sse2) FillSse2VhsKernels(kernels);
}
