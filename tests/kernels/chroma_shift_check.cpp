// Chroma Shift's kernel table in the kernel check: the merge with the luma, Cb and Cr masks of
// both packed layouts.
#include "filters/geometry/chroma_shift_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = ChromaShiftKernels;

constexpr kernel_check::Shape kMerge{.inputs = 2};

template <uint32_t kMask>
void Merge(MergeBytesFn f, Rows& r) {
  f(r.out(0), r.in(0), r.in(1), static_cast<size_t>(r.n), kMask);
}

const kernel_check::Registration kChromaShift{
    "Chroma Shift",
    &InitChromaShiftKernels,
    {
        Routine("merge YUYV luma", &K::merge, kMerge, Merge<0x00FF00FFu>),
        Routine("merge UYVY luma", &K::merge, kMerge, Merge<0xFF00FF00u>),
        Routine("merge YUYV Cb", &K::merge, kMerge, Merge<0x0000FF00u>),
        Routine("merge UYVY Cr", &K::merge, kMerge, Merge<0x00FF0000u>),
    }};

}  // namespace
