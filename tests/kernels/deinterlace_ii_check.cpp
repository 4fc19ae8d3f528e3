// Deinterlace II's kernel table in the kernel check.
#include "filters/deinterlace/deinterlace_ii_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = DeinterlaceIIKernels;

constexpr kernel_check::Shape kBlend{.inputs = 2};
// Must cover in(0) to in(7), the eight rows that Rebuild hands over.
constexpr kernel_check::Shape kRebuild{.inputs = 8};

void Blend(DeinterlaceIIBlendFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), r.n); }
void Rebuild(DeinterlaceIIRebuildFn f, Rows& r) {
  // The rows fill RebuildRows by position, so reordering its members would change which row plays
  // which part.
  const RebuildRows rows{r.in(0), r.in(1), r.in(2), r.in(3), r.in(4), r.in(5), r.in(6), r.in(7)};
  f(r.out(0), rows, r.n);
}

// The KeepX variants use the same shape and adapter as their base routines, since only the slot
// differs.
const kernel_check::Registration kDeinterlaceII{
    "Deinterlace II",
    &InitDeinterlaceIIKernels,
    {
        Routine("blend", &K::blend, kBlend, Blend),
        Routine("blendKeepX", &K::blendKeepX, kBlend, Blend),
        Routine("rebuild", &K::rebuild, kRebuild, Rebuild),
        Routine("rebuildKeepX", &K::rebuildKeepX, kRebuild, Rebuild),
    }};

}  // namespace
