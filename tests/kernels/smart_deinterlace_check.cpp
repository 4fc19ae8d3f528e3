// Smart Deinterlace's kernel table in the kernel check. A row of n bytes holds n / 4 pixels of
// 32-bit RGB; the map rows use the first n / 4 bytes.
#include "filters/deinterlace/smart_deinterlace_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = SmartDeinterlaceKernels;

constexpr kernel_check::Shape kPass{.inputs = 3, .outputs = 2};
constexpr kernel_check::Shape kBlend{.inputs = 2};
// The selection also runs in place over the source; smart_deinterlace_kernels_test.cpp checks
// that, since these rows end in bytes that make no whole pixel.
constexpr kernel_check::Shape kSelect{.inputs = 3};

void Pass(SmartPassFn f, Rows& r) {
  for (uint8_t threshold : {0, 9, 40})
    f(r.out(0), r.out(1), r.in(0), r.in(1), r.in(2), r.n / 4, threshold);
}
void Blend(SmartBlendFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), r.n / 4); }
void Select(SmartSelectFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), r.in(2), r.n / 4); }
// Map entries are 0 or 1.
void MapInput(Rows& r) {
  for (int32_t x = 0; x < r.n; ++x) r.in(2)[x] &= 1;
}

const kernel_check::Registration kSmartDeinterlace{
    "Smart Deinterlace",
    &InitSmartDeinterlaceKernels,
    {
        Routine("passRoundDown", &K::passRoundDown, kPass, Pass),
        Routine("passRoundUp", &K::passRoundUp, kPass, Pass),
        Routine("blendRoundDown", &K::blendRoundDown, kBlend, Blend),
        Routine("blendRoundUp", &K::blendRoundUp, kBlend, Blend),
        Routine("select", &K::select, kSelect, Select, MapInput),
    }};

}  // namespace
