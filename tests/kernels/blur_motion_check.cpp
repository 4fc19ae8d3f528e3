// Correct Frame Rate Blur's kernel table in the kernel check.
#include <cstring>

#include "filters/framerate/blur_motion_kernels.h"
#include "tests/kernels/kernel_check.h"

namespace {

using kernel_check::Routine;
using kernel_check::Rows;
using K = BlurMotionKernels;

constexpr kernel_check::Shape kAverage{.inputs = 2};

void Average(BlurAverageFn f, Rows& r) { f(r.out(0), r.in(0), r.in(1), static_cast<size_t>(r.n)); }

// Inputs: the source row and the kept row; outputs: the row shown (the kept row or the average)
// and the kept row after, which the filter writes over the kept one (run both ways).
constexpr kernel_check::Shape kShowAndKeep{
    .inputs = 2, .outputs = 2, .inPlaceOutput = 1, .inPlaceInput = 1};

void ShowAndKeep(BlurShowKeepFn f, Rows& r) {
  const auto n = static_cast<size_t>(r.n);
  if (r.out(1) != r.in(1)) std::memcpy(r.out(1), r.in(1), n);
  f(r.out(0), r.out(1), r.in(0), n);
}

const kernel_check::Registration kBlurMotion{
    "Correct Frame Rate Blur",
    &InitBlurMotionKernels,
    {
        Routine("averageDown", &K::averageDown, kAverage, Average),
        Routine("averageUp", &K::averageUp, kAverage, Average),
        Routine("averageDownKeepX", &K::averageDownKeepX, kAverage, Average),
        Routine("showAndKeep", &K::showAndKeep, kShowAndKeep, ShowAndKeep),
        Routine("showAndKeepCached", &K::showAndKeepCached, kShowAndKeep, ShowAndKeep),
        Routine("showAndKeepStreamed", &K::showAndKeepStreamed, kShowAndKeep, ShowAndKeep),
        Routine("averageUpAndKeepStreamed", &K::averageUpAndKeepStreamed, kShowAndKeep,
                ShowAndKeep),
    }};

}  // namespace
