// Auto YUY2's kernel table in the kernel check. A packed row of w pixels fills 4 * ((w + 1) / 2)
// bytes, so each check width n runs the packed routines on the widest picture, odd when n is,
// whose row fits n bytes: every luma width from 0 to 33 comes up.
#include <string>

#include "filters/geometry/auto_yuy2_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::RoutineAt;
using kernel_check::Rows;
using K = AutoYuy2Kernels;

const ChromaWeightTables& Tables() {
  static const ChromaWeightTables tables = [] {
    ChromaWeightTables t;
    BuildChromaWeightTables(t);
    return t;
  }();
  return tables;
}

int32_t PackedWidth(int32_t n) {
  const int32_t width = 2 * (n / 4) - (n & 1);
  return width > 0 ? width : 0;
}

// Flag rows hold 0 or 1 per chroma column.
void FlagsAt(Rows& r, int first) {
  for (int i = first; i < first + 2; ++i)
    for (int32_t x = 0; x < r.n; ++x) r.in(i)[x] &= 1;
}

// Inputs: luma, Cb near and far, Cr near and far.
void Pack(PackRowFn f, Rows& r) {
  f(r.out(0), r.in(0), {r.in(1), r.in(2), r.in(3), r.in(4)}, PackedWidth(r.n), Tables());
}
void Weigh(WeighRowFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), r.n, Tables()); }
// Inputs: luma, the combed taps, the progressive taps, the two flag rows.
void PackAdaptive(PackAdaptiveRowFn f, Rows& r) {
  const AdaptiveTaps taps{{r.in(1), r.in(2), r.in(3), r.in(4)},
                          {r.in(5), r.in(6), r.in(7), r.in(8)},
                          r.in(9),
                          r.in(10)};
  f(r.out(0), r.in(0), taps, PackedWidth(r.n), Tables());
}
void WeighAdaptive(WeighAdaptiveRowFn f, Rows& r) {
  f(r.out(0), {r.in(0), r.in(1), r.in(2), r.in(3), r.in(4), r.in(5)}, r.n, Tables());
}

const char* const kWeights[] = {"copy", "P", "Q", "R"};
const char* const kOrders[] = {"yuyv", "uyvy"};
const char* const kStyles[] = {"interpolated", "painted"};

std::vector<kernel_check::Line<K>> Lines() {
  std::vector<kernel_check::Line<K>> lines;
  for (int w = 0; w < kChromaWeights; ++w) {
    lines.push_back(RoutineAt<K>(
        std::string("weigh ") + kWeights[w], [w](const K& k) { return k.weigh[w]; }, {.inputs = 2},
        Weigh));
    for (int o = 0; o < kPackedOrders; ++o)
      lines.push_back(RoutineAt<K>(
          std::string("pack ") + kOrders[o] + " " + kWeights[w],
          [o, w](const K& k) { return k.pack[o][w]; }, {.inputs = 5}, Pack));
    for (int s = 0; s < kAdaptiveStyles; ++s) {
      lines.push_back(RoutineAt<K>(
          std::string("weigh ") + kStyles[s] + " " + kWeights[w],
          [s, w](const K& k) { return k.weighAdaptive[s][w]; }, {.inputs = 6}, WeighAdaptive,
          [](Rows& r) { FlagsAt(r, 4); }));
      for (int o = 0; o < kPackedOrders; ++o)
        lines.push_back(RoutineAt<K>(
            std::string("pack ") + kStyles[s] + " " + kOrders[o] + " " + kWeights[w],
            [s, o, w](const K& k) { return k.packAdaptive[s][o][w]; }, {.inputs = 11}, PackAdaptive,
            [](Rows& r) { FlagsAt(r, 9); }));
    }
  }
  // Thresholds at the draws' own steps make the differences tie with them.
  for (const int threshold : {0, 1, 4, 100, 255})
    lines.push_back(RoutineAt<K>(
        "judge threshold " + std::to_string(threshold), [](const K& k) { return k.judge; },
        {.inputs = 6},
        [threshold](JudgeRowFn f, Rows& r) {
          const JudgeRows rows{r.in(0), r.in(1), r.in(2), r.in(3), r.in(4), r.in(5)};
          f(r.out(0), rows, static_cast<uint8_t>(threshold), r.n);
        }));
  return lines;
}

const kernel_check::Registration kAutoYuy2{"Auto YUY2", &InitAutoYuy2Kernels, Lines()};

}  // namespace
