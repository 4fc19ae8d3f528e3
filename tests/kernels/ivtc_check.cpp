// IVTC's kernel table in the kernel check. The packed rows hold n / 4 pairs of pixels; the
// conversion writes 32-bit RGB for each pixel. The measurement rows take n / 4 32-bit pixels;
// routines that answer sums have them written over the start of the output row (folded by
// exclusive or where the row is shorter), so that the check compares them.
#include <cstring>

#include "filters/telecine/ivtc_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = IvtcKernels;

const YuvToRgbTables& Tables() {
  static const YuvToRgbTables tables = [] {
    YuvToRgbTables t;
    BuildYuvToRgbTables(t);
    return t;
  }();
  return tables;
}

// The conversion reads 2 bytes and writes 4 per pixel: n / 4 pixels fill the output row.
void Convert(PackedToRgbFn f, Rows& r) { f(r.out(0), r.in(0), r.n / 4, Tables()); }
void Average(AverageRowsFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), static_cast<size_t>(r.n)); }
void Trilinear(TrilinearRowsFn f, Rows& r) {
  f(r.out(0), r.in(0), r.in(1), r.in(2), static_cast<size_t>(r.n));
}

int32_t Pixels(const Rows& r) { return r.n / 4; }

void WriteSums(Rows& r, int output, const uint32_t* sums, size_t count) {
  uint8_t bytes[12];
  std::memcpy(bytes, sums, 4 * count);
  uint8_t* out = r.out(output);
  for (size_t i = 0; i < 4 * count; ++i) out[i % static_cast<size_t>(r.n)] ^= bytes[i];
}

void Difference(DifferenceRowFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), Pixels(r)); }
void Comb(CombRowFn f, Rows& r) {
  // Thresholds from 0 up, over the random bytes and over nearly equal ones.
  f(r.out(0), r.in(0), r.in(1), r.in(2), Pixels(r), static_cast<uint8_t>(r.in(2)[r.n] % 40));
}
// The map row holds 0 or 1 per pixel; the sums go after the comb picture in a second row.
void MarksOnly(Rows& r) {
  for (int32_t i = 0; i < r.n; ++i) r.in(1)[i] &= 1;
}
void Sums(SumRowFn f, Rows& r) {
  const DifferenceRowSums sums = f(r.in(0), r.in(1), r.out(0), Pixels(r));
  const uint32_t values[3] = {sums.total, sums.comb, sums.bright};
  WriteSums(r, 1, values, 3);
}
void SumsOnly(SumRowFn f, Rows& r) {
  const DifferenceRowSums sums = f(r.in(0), r.in(1), nullptr, Pixels(r));
  const uint32_t values[3] = {sums.total, sums.comb, sums.bright};
  WriteSums(r, 0, values, 3);
}
void FieldDifference(FieldDifferenceRowFn f, Rows& r) {
  const uint32_t sum = f(r.in(0), r.in(1), Pixels(r));
  WriteSums(r, 0, &sum, 1);
}

const kernel_check::Registration kIvtc{
    "IVTC",
    &InitIvtcKernels,
    {
        Routine("yuyvToRgb", &K::yuyvToRgb, {.inputs = 1}, Convert),
        Routine("uyvyToRgb", &K::uyvyToRgb, {.inputs = 1}, Convert),
        Routine("differenceRow", &K::differenceRow, {.inputs = 2}, Difference),
        Routine("combRow", &K::combRow, {.inputs = 3}, Comb),
        Routine("sumRow", &K::sumRow, {.inputs = 2, .outputs = 2}, Sums, MarksOnly),
        Routine("sumRow without comb picture", &K::sumRow, {.inputs = 2}, SumsOnly, MarksOnly),
        Routine("fieldDifferenceRow", &K::fieldDifferenceRow, {.inputs = 2}, FieldDifference),
        Routine("averageDown", &K::averageDown, {.inputs = 2}, Average),
        Routine("averageUp", &K::averageUp, {.inputs = 2}, Average),
        Routine("trilinear", &K::trilinear, {.inputs = 3}, Trilinear),
    }};

}  // namespace
