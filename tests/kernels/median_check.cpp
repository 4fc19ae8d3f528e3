// Median's kernel table in the kernel check: each small-radius routine per window shape. The
// routines read their window as rows at one pitch, so the five input rows are laid out that way
// in scratch memory (keeping the first row's offset from the 16-byte grid); the threshold and
// test mode come from the rows' first bytes.
#include <cstring>
#include <string>

#include "filters/noise/median_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::RoutineAt;
using kernel_check::Rows;
using K = MedianKernels;

constexpr int kWindowRows = 5;

void CallOn(MedianRowFn f, int32_t radius, Rows& r) {
  const auto offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(r.in(0)) % 16);
  const ptrdiff_t pitch = ((r.n + 15) & ~15) + 16;
  uint8_t* scratch =
      r.scratch(static_cast<size_t>(pitch) * kWindowRows + 16 + MedianScratchBytes(r.n) + 16);
  uint8_t* top = scratch + offset;
  for (int i = 0; i < kWindowRows; ++i)
    std::memcpy(top + pitch * i, r.in(i), static_cast<size_t>(r.n));
  uint8_t* sorted = scratch + ((static_cast<size_t>(pitch) * kWindowRows + 31) & ~size_t{15});
  const MedianRow row{top,
                      pitch,
                      r.out(0),
                      r.n,
                      radius,
                      static_cast<uint8_t>(r.in(0)[0] % 48),
                      (r.in(1)[0] & 1) != 0,
                      sorted};
  f(row);
}

kernel_check::Line<K> Line(int shape, int32_t radius) {
  const char* names[] = {"square", "horizontal", "vertical"};
  return RoutineAt<K>(
      std::string(names[shape]) + " radius " + std::to_string(radius),
      [shape, radius](const K& k) { return k.For(shape, radius); }, {.inputs = kWindowRows},
      [radius](MedianRowFn f, Rows& r) { CallOn(f, radius, r); });
}

const kernel_check::Registration kMedian{"Median",
                                         &InitMedianKernels,
                                         {
                                             Line(MedianSquare, 1),
                                             Line(MedianHorizontal, 1),
                                             Line(MedianVertical, 1),
                                             Line(MedianSquare, 2),
                                             Line(MedianHorizontal, 2),
                                             Line(MedianVertical, 2),
                                         }};

}  // namespace
