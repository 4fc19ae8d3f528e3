// IVTC's kernel table in the kernel check. The packed rows hold n / 4 pairs of pixels; the
// conversion writes 32-bit RGB for each pixel.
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

const kernel_check::Registration kIvtc{
    "IVTC",
    &InitIvtcKernels,
    {
        Routine("yuyvToRgb", &K::yuyvToRgb, {.inputs = 1}, Convert),
        Routine("uyvyToRgb", &K::uyvyToRgb, {.inputs = 1}, Convert),
        Routine("averageDown", &K::averageDown, {.inputs = 2}, Average),
        Routine("averageUp", &K::averageUp, {.inputs = 2}, Average),
        Routine("trilinear", &K::trilinear, {.inputs = 3}, Trilinear),
    }};

}  // namespace
