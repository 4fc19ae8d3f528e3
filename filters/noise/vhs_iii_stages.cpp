// The plain noise filters and transient improvement of VHS III.
#include <cstring>

#include "filters/noise/vhs_iii_kernels.h"

namespace {

VhsWindow WindowAt(const VhsWindowRows& rows, const int16_t* running, int32_t x) {
  return {rows.row[0][x], rows.row[1][x], rows.row[2][x],
          rows.row[3][x], rows.row[4][x], running[x]};
}

int16_t Mean(VhsRule rule, const VhsWindow& w, const VhsNoiseParams& p) {
  if (rule == VhsRule::None) return static_cast<int16_t>(w.c);
  return p.table[VhsRuleSum(rule, w, p.weight)];
}

int32_t Magnitude(int32_t value) { return value < 0 ? -value : value; }

}  // namespace

void VhsLumaFilterRow(VhsWindowRows y, int16_t* running, int16_t* out, int32_t n,
                      const VhsNoiseParams& p) {
  for (int32_t x = 0; x < n; ++x) {
    const VhsWindow w[1] = {WindowAt(y, running, x)};
    out[x] = running[x] = Mean(ChooseVhsRule(w, p.levels, p.rules), w[0], p);
  }
}

void VhsChromaFilterRow(VhsWindowRows u, VhsWindowRows v, int16_t* runningU, int16_t* runningV,
                        int16_t* outU, int16_t* outV, int32_t n, const VhsNoiseParams& p) {
  for (int32_t x = 0; x < n; ++x) {
    const VhsWindow w[2] = {WindowAt(u, runningU, x), WindowAt(v, runningV, x)};
    const VhsRule rule = ChooseVhsRule(w, p.levels, p.rules);
    outU[x] = runningU[x] = Mean(rule, w[0], p);
    outV[x] = runningV[x] = Mean(rule, w[1], p);
  }
}

// Where the row rises or falls by a moderate amount within a window, the value at the start of
// the transition is held over the window, so that the row then jumps in one step.
void VhsTransientRow(const int16_t* s, int16_t* q, int32_t n, const VhsDtiParams& p) {
  const int32_t tested = n - p.size1;  // the last size1 samples are copied
  int32_t remaining = 0;
  int16_t held = 0;
  int32_t x = 0;
  for (; x < tested; ++x) {
    if (remaining > 0) {
      q[x] = held;
      --remaining;
      continue;
    }
    const int32_t longStep = Magnitude(s[x + p.size1] - s[x]);
    const int32_t shortStep = Magnitude(s[x + p.size2] - s[x]);
    int32_t window = 0;
    if (p.longLower < longStep && longStep < p.longUpper) {
      window = p.size1;
    } else if (p.shortLower < shortStep && shortStep < p.shortUpper) {
      window = p.size2;
    }
    if (window == 0) {
      q[x] = s[x];
      continue;
    }
    held = p.test ? kVhsDtiMarker : s[x];
    q[x] = held;
    remaining = window - 1;
  }
  if (x < n) std::memcpy(q + x, s + x, sizeof(int16_t) * static_cast<size_t>(n - x));
}
