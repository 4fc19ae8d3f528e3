// Cutting a run into segments that can be filtered apart and joined: each segment starts its
// chain a pre-roll before its first frame (the lags and the history of every filter) and drops
// what the pre-roll gives, so that with filters that restart their history on a jump every kept
// frame equals the one of a single run. Chains that select frames cut only where their pattern
// starts again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

// How far one step of the chain reaches, in frames of its own input.
struct StepReach {
  std::string name;
  int32_t lag = 0;
  int32_t history = 0;
  int32_t group = 1;   // a segment's frames must start at a multiple of this
  int32_t settle = 0;  // run this much further back for state built over longer stretches
  bool carried = false;
  // A frame-selecting step: every `inputGroup` input frames give `outputGroup` output frames,
  // always in the same pattern.
  int64_t inputGroup = 1;
  int64_t outputGroup = 1;
};

struct Segment {
  int64_t first = 0, end = 0;          // the input frames [first, end) it stands for
  int64_t feedFirst = 0, feedEnd = 0;  // the input frames it runs through the chain
  int64_t outFirst = 0, outEnd = 0;    // the output frames it keeps
  int64_t feedOutFirst = 0;            // the output number of the first frame the feed gives
  int64_t frames() const { return outEnd - outFirst; }
};

struct SegmentPlan {
  int64_t unit = 1;  // cuts fall on multiples of this many input frames
  int64_t preRoll = 0;
  int64_t postRoll = 0;
  int64_t inputFrames = 0;
  int64_t outputFrames = 0;
  int64_t ratioNum = 1, ratioDen = 1;  // output frames per input frame
  std::vector<std::string> carriedBy;  // filters whose state reaches past any pre-roll
  std::vector<Segment> segments;
};

// Plans at most `pieces` segments of about equal length over `inputFrames` frames that give
// `outputFrames` frames through a chain of `steps`. Fewer when the input is short; each
// segment is at least `shortest` input frames long (rounded up to the unit).
SegmentPlan PlanSegments(const std::vector<StepReach>& steps, int64_t inputFrames,
                         int64_t outputFrames, int64_t pieces, int64_t shortest = 1);

// The output frame that input frame `frame` (a multiple of the plan's unit) begins.
int64_t OutputFrameAt(const SegmentPlan& plan, int64_t frame);

}  // namespace tovra
