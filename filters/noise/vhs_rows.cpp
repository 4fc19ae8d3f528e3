/*
 * Filters one row of separate R, G and B history planes into 32-bit output pixels, one pixel at a
 * time. Both routines gather their row pointers first, make one decision per pixel from all three
 * components, then write the output and the running plane together. The running plane is state
 * carried from call to call, so filtering the same row twice can change its result.
 */
#include "filters/noise/vhs_rows.h"

namespace {

// R, G, B of one output pixel into bytes 2, 1, 0.
inline void Store(uint8_t* pixel, const uint8_t (&rgb)[3]) {
  pixel[0] = rgb[2];
  pixel[1] = rgb[1];
  pixel[2] = rgb[0];
}

}  // namespace

void FilterBackwardRow(const VhsRgbContext& context, int current, int previous, int beforeThat,
                       int32_t y, uint8_t* out) {
  const RgbHistory& h = *context.history;
  const uint8_t* c[3];
  const uint8_t* x1[3];
  const uint8_t* x2[3];
  uint8_t* z[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = h.Row(current, k, y);
    x1[k] = h.Row(previous, k, y);
    x2[k] = h.Row(beforeThat, k, y);
    z[k] = h.RunningRow(k, y);
  }
  const VhsLevels levels = context.levels;
  const ByteDivisionTable& table = *context.table;
  for (int32_t x = 0; x < h.width; ++x, out += 4) {
    // One loud component makes the whole pixel loud, so the test is complete before any running
    // value changes.
    bool quiet = true;
    for (int k = 0; k < 3 && quiet; ++k)
      quiet = IsQuiet(c[k][x], x1[k][x], x2[k][x], levels.level1, levels.level2);
    uint8_t result[3];
    for (int k = 0; k < 3; ++k) {
      if (quiet) {
        result[k] = table[c[k][x] + x1[k][x] + x2[k][x] + context.weight * z[k][x]];
        z[k][x] = result[k];
      } else {
        result[k] = c[k][x];
        // With C = 200 and X1 = 101 the output is 200 and the running value becomes 150.
        z[k][x] = static_cast<uint8_t>((c[k][x] + x1[k][x]) >> 1);
      }
    }
    Store(out, result);
  }
}

void FilterCentredRow(const VhsRgbContext& context, const int (&slots)[5], int32_t y,
                      uint8_t* out) {
  const RgbHistory& h = *context.history;
  const uint8_t* rows[5][3];
  uint8_t* z[3];
  for (int k = 0; k < 3; ++k) {
    for (int s = 0; s < 5; ++s) rows[s][k] = h.Row(slots[s], k, y);
    z[k] = h.RunningRow(k, y);
  }
  const ByteDivisionTable& table = *context.table;
  constexpr VhsRuleSet kAllRules{true, true, true};
  for (int32_t x = 0; x < h.width; ++x, out += 4) {
    VhsWindow w[3];
    for (int k = 0; k < 3; ++k)
      w[k] = {rows[0][k][x], rows[1][k][x], rows[2][k][x], rows[3][k][x], rows[4][k][x], z[k][x]};
    const VhsRule rule = ChooseVhsRule(w, context.levels, kAllRules);
    uint8_t result[3];
    for (int k = 0; k < 3; ++k) {
      // `None` bypasses the table: the value is already a finished C, and the table would divide
      // it.
      result[k] = rule == VhsRule::None ? static_cast<uint8_t>(w[k].c)
                                        : table[VhsRuleSum(rule, w[k], context.weight)];
      z[k][x] = result[k];
    }
    Store(out, result);
  }
}
