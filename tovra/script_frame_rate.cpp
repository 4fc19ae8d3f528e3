/*
 * Works out which of the chain's output frames a script keeps and the exact rate they then have.
 * PlanOutputRate lets a target rate win over a decimation and returns the chain's rate unchanged
 * when neither applies; FramesKept gives the frame count for the resulting step.
 */
#include "tovra/script_frame_rate.h"

#include <limits>
#include <numeric>

#include "tovra/cli_errors.h"

namespace tovra {

namespace {

std::string FpsText(Rational rate) { return RateText(rate) + " fps"; }

}  // namespace

OutputRatePlan PlanOutputRate(const ScriptFrameRate& frameRate, Rational chainRate,
                              const std::string& name) {
  OutputRatePlan plan{1, chainRate};
  const uint64_t num = chainRate.num, den = chainRate.den;
  if (frameRate.target) {
    const Rational target = *frameRate.target;
    const std::string where = name + ":" + std::to_string(frameRate.targetLine) + ": ";
    // Every n-th frame, n = chain rate / target.
    const uint64_t over = num * target.den, under = den * target.num;
    // over / under is the chain's rate divided by the target, in whole numbers: 60000/1001 to
    // 30000/1001 gives 2. The zero tests come first because the remainder would divide by under.
    if (num == 0 || den == 0 || under == 0 || over % under != 0)
      throw UsageError(where + "tovra cannot bring " + FpsText(chainRate) + " to " +
                       FpsText(target) +
                       " exactly (it keeps every n-th frame when the rate is a whole multiple "
                       "of the target)");
    plan.keepEvery = static_cast<int64_t>(over / under);
    plan.rate = target;
    return plan;
  }
  if (frameRate.decimation <= 1) return plan;
  plan.keepEvery = frameRate.decimation;
  const uint64_t wider = den * static_cast<uint64_t>(frameRate.decimation);
  // Reduced before the range check, so only a denominator too large in lowest terms is refused:
  // 30000/1001 with decimation 3 becomes 10000/1001.
  const uint64_t common = std::gcd(num, wider);
  const uint64_t outNum = common ? num / common : num, outDen = common ? wider / common : wider;
  if (outDen > std::numeric_limits<uint32_t>::max())
    throw UsageError(name + ":" + std::to_string(frameRate.decimationLine) + ": " +
                     FpsText(chainRate) + " divided by " + std::to_string(frameRate.decimation) +
                     " is a rate tovra cannot write");
  plan.rate = {static_cast<uint32_t>(outNum), static_cast<uint32_t>(outDen)};
  return plan;
}

int64_t FramesKept(int64_t frames, int64_t keepEvery) {
  if (frames < 0 || keepEvery <= 1) return frames;
  // Rounded up because frame 0 is kept: 10 frames with n = 3 keep 0, 3, 6 and 9.
  return (frames + keepEvery - 1) / keepEvery;
}

}  // namespace tovra
