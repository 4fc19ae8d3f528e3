// Correct Frame Rate Blur's kernel table in the kernel check.
#include "filters/framerate/blur_motion_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = BlurMotionKernels;

constexpr kernel_check::Shape kAverage{.inputs = 2};

void Average(BlurAverageFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), static_cast<size_t>(r.n)); }

const kernel_check::Registration kBlurMotion{
    "Correct Frame Rate Blur",
    &InitBlurMotionKernels,
    {
        Routine("averageDown", &K::averageDown, kAverage, Average),
        Routine("averageUp", &K::averageUp, kAverage, Average),
        Routine("averageDownKeepX", &K::averageDownKeepX, kAverage, Average),
    }};

}  // namespace
