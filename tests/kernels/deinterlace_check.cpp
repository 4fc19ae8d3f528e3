// Deinterlace's kernel table in the kernel check.
#include "filters/deinterlace/deinterlace_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = DeinterlaceKernels;

// The in-place blend writes the average over its first input.
constexpr kernel_check::Shape kAverage{.inputs = 2, .inPlaceOutput = 0, .inPlaceInput = 0};
// Only averageUpAligned asks for aligned rows; the other averages run with kAverage, which leaves
// that unset. Output 0 may lie over input 0 here too.
constexpr kernel_check::Shape kAlignedAverage{
    .inputs = 2, .aligned = true, .inPlaceOutput = 0, .inPlaceInput = 0};
constexpr kernel_check::Shape kThreeTap{.inputs = 3};
constexpr kernel_check::Shape kThreeTapPair{.inputs = 4, .outputs = 2};

void Average(AverageRowsFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), static_cast<size_t>(r.n)); }
// Serves both trilinear and trilinearKeepX, which share one signature.
void ThreeTap(TrilinearRowFn f, Rows& r) {
  f(r.out(0), r.in(0), r.in(1), r.in(2), static_cast<size_t>(r.n));
}
// Fills two output rows from four input rows in one call, so its shape has to declare inputs 0 to
// 3 and outputs 0 and 1.
void ThreeTapPair(TrilinearPairFn f, Rows& r) {
  f(r.out(0), r.out(1), r.in(0), r.in(1), r.in(2), r.in(3), static_cast<size_t>(r.n));
}

// Each line ties a table slot to a shape and an adapter. The shape must declare at least the rows
// its adapter takes: ThreeTap reads inputs 0 to 2, hence kThreeTap's three.
const kernel_check::Registration kDeinterlace{
    "Deinterlace",
    &InitDeinterlaceKernels,
    {
        Routine("averageDown", &K::averageDown, kAverage, Average),
        Routine("averageUp", &K::averageUp, kAverage, Average),
        Routine("averageUpAligned", &K::averageUpAligned, kAlignedAverage, Average),
        Routine("averageDownClearX", &K::averageDownClearX, kAverage, Average),
        Routine("trilinear", &K::trilinear, kThreeTap, ThreeTap),
        Routine("trilinearKeepX", &K::trilinearKeepX, kThreeTap, ThreeTap),
        Routine("trilinearPair", &K::trilinearPair, kThreeTapPair, ThreeTapPair),
    }};

}  // namespace
