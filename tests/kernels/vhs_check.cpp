// The kernel table of VHS I and VHS II in the kernel check. A row of n bytes holds n / 4 pixels:
// the output row is the pixels, the inputs are the frames' component rows, the running rows
// (copied into outputs 1 to 3 first, as the routines update them) and the levels, taken from
// the inputs' first bytes with narrow draws so that quiet and moving pixels mix.
#include <cstring>

#include "filters/noise/vhs_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = VhsKernels;

constexpr int kFrameRows = 15;  // five frames by three components

void Call(VhsRowFn f, Rows& r, int frames) {
  static ByteDivisionTable tables[4];
  const int32_t width = r.n / 4;
  VhsRow row{};
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 3; ++c) row.frame[i][c] = r.in(3 * i + c);
  for (int c = 0; c < 3; ++c) {
    std::memcpy(r.out(1 + c), r.in(kFrameRows + c), static_cast<size_t>(width));
    row.running[c] = r.out(1 + c);
  }
  row.out = r.out(0);
  row.width = width;
  row.levels = {r.in(0)[0] % 24, r.in(1)[0] % 40};
  const int mode = 1 + r.in(2)[0] % 3;
  row.weight = VhsWeight(mode);
  tables[mode].Build(row.weight + 3);
  row.table = &tables[mode];
  f(row);
}

// Frames close to each other, so that every rule is taken somewhere.
void CloseFrames(Rows& r) {
  for (int i = 0; i < kFrameRows + 3; ++i)
    for (int32_t x = 0; x < r.n; ++x) {
      uint8_t& v = r.in(i)[x];
      v = static_cast<uint8_t>(x % 7 == 0 ? v : 100 + v % 24);
    }
}

constexpr kernel_check::Shape kWindow{.inputs = kFrameRows + 3, .outputs = 4};

const kernel_check::Registration kVhs{
    "VHS",
    &InitVhsKernels,
    {
        Routine(
            "split", &K::split, {.inputs = 1, .outputs = 3},
            [](SplitRgbRowFn f, Rows& r) { f(r.in(0), r.out(0), r.out(1), r.out(2), r.n / 4); }),
        Routine(
            "backward", &K::backward, kWindow, [](VhsRowFn f, Rows& r) { Call(f, r, 3); },
            CloseFrames),
        Routine(
            "centred", &K::centred, kWindow, [](VhsRowFn f, Rows& r) { Call(f, r, 5); },
            CloseFrames),
    }};

}  // namespace
