#include "tovra/segment_plan.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tovra {

namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
int64_t RoundUp(int64_t a, int64_t unit) { return CeilDiv(a, unit) * unit; }

// Products of frame counts and small group lengths; a plan past 64 bits is refused.
int64_t Times(int64_t a, int64_t b) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product))
    throw std::runtime_error("the frame counts of the segment plan leave the 64-bit range");
  return product;
}

}  // namespace

int64_t OutputFrameAt(const SegmentPlan& plan, int64_t frame) {
  return Times(frame, plan.ratioNum) / plan.ratioDen;
}

SegmentPlan PlanSegments(const std::vector<StepReach>& steps, int64_t inputFrames,
                         int64_t outputFrames, int64_t pieces, int64_t shortest) {
  SegmentPlan plan;
  plan.inputFrames = inputFrames;
  plan.outputFrames = outputFrames;
  // rn/rd: frames of the current step's input per input frame of the chain.
  int64_t rn = 1, rd = 1;
  int64_t before = 0, after = 0;
  for (const StepReach& step : steps) {
    // A cut B must land on a multiple of the step's group in its own frames: B·rn/rd ≡ 0.
    const int64_t group = std::lcm<int64_t>(std::max(1, step.group), step.inputGroup);
    const int64_t modulus = Times(rd, group);
    plan.unit = std::lcm(plan.unit, modulus / std::gcd(rn, modulus));
    // Frames of this step's input, as input frames of the chain (rounded up).
    auto inChainFrames = [&](int64_t frames) { return CeilDiv(Times(frames, rd), rn); };
    before += inChainFrames(int64_t{step.lag} + step.history + step.settle + step.inputGroup - 1);
    after += inChainFrames(int64_t{step.lag} + step.inputGroup);
    if (step.carried) plan.carriedBy.push_back(step.name);
    rn = Times(rn, step.outputGroup);
    rd = Times(rd, step.inputGroup);
    const int64_t common = std::gcd(rn, rd);
    rn /= common;
    rd /= common;
  }
  plan.ratioNum = rn;
  plan.ratioDen = rd;
  plan.preRoll = RoundUp(before, plan.unit);
  // One unit more, so that a segment also gives the first frame of the next one.
  plan.postRoll = RoundUp(after, plan.unit) + plan.unit;

  if (inputFrames <= 0) return plan;
  pieces = std::max<int64_t>(1, pieces);
  int64_t length = RoundUp(std::max(CeilDiv(inputFrames, pieces), shortest), plan.unit);
  for (int64_t first = 0; first < inputFrames; first += length) {
    Segment segment;
    segment.first = first;
    segment.end = std::min(inputFrames, first + length);
    segment.feedFirst = std::max<int64_t>(0, first - plan.preRoll);
    segment.feedEnd = std::min(inputFrames, segment.end + plan.postRoll);
    segment.outFirst = OutputFrameAt(plan, first);
    segment.outEnd = segment.end == inputFrames ? outputFrames : OutputFrameAt(plan, segment.end);
    segment.feedOutFirst = OutputFrameAt(plan, segment.feedFirst);
    plan.segments.push_back(segment);
  }
  // A last piece that gives no output frame belongs to the one before.
  while (plan.segments.size() > 1 && plan.segments.back().frames() <= 0) {
    const Segment last = plan.segments.back();
    plan.segments.pop_back();
    plan.segments.back().end = last.end;
    plan.segments.back().feedEnd = last.feedEnd;
    plan.segments.back().outEnd = last.outEnd;
  }
  return plan;
}

}  // namespace tovra
