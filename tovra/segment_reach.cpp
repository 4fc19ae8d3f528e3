/*
 * Gathers what PlanSegments needs to know about a chain. ReachOf walks the steps in order, looks
 * up each filter's history, and asks frame-selecting filters for the sources of outputs 0, 1, 2
 * and so on, which FindSelectionPattern reduces to a ratio of group lengths. An unknown history or
 * a missing pattern ends the walk with a reason and no steps.
 */
#include "tovra/segment_reach.h"

#include "frame/filter_history.h"
#include "host/host_error.h"
#include "host/recording_prefetcher.h"

namespace tovra {

namespace {

// Output frames a frame-selecting filter is asked about: enough to see a period of up to
// kLongestPattern output frames three times over.
constexpr int64_t kLongestPattern = 240;

}  // namespace

std::optional<SelectionPattern> FindSelectionPattern(const std::vector<int64_t>& sourceOf,
                                                     int64_t longest) {
  const auto count = static_cast<int64_t>(sourceOf.size());
  // Shortest period first, and only while the samples cover more than two periods. Sources 0, 1,
  // 2, 3, 5, 6, 7, 8, 10 fail for periods 1 to 3 and fit period 4 with step 5, giving {5, 4}.
  for (int64_t period = 1; period <= longest && 2 * period < count; ++period) {
    const int64_t step = sourceOf[period] - sourceOf[0];
    // The sources must advance from one repeat to the next. For 0, 0, 1, 1, 2 period 1 has step 0
    // and is passed over; period 2 gives {1, 2}.
    if (step <= 0) continue;
    bool repeats = true;
    for (int64_t n = 0; n + period < count && repeats; ++n)
      repeats = sourceOf[n + period] == sourceOf[n] + step;
    // The pattern must start at frame 0 of its group: the first output comes from frame 0.
    if (repeats && sourceOf[0] >= 0 && sourceOf[0] < step) return SelectionPattern{step, period};
  }
  return std::nullopt;
}

ChainReach ReachOf(FilterChain& chain) {
  ChainReach reach;
  for (const ChainStep& step : chain.steps()) {
    // Skipped before the lookup, where a name without a known history would make the whole chain
    // uncuttable.
    if (step.conversion || step.clip) continue;
    StepReach stepReach;
    stepReach.name = step.name;
    stepReach.lag = step.lag;
    const FilterHistory* history = FindFilterHistory(step.name.c_str());
    if (!history) {
      reach.why = "how far back " + step.name + " looks is not known";
      reach.steps.clear();
      return reach;
    }
    stepReach.history = history->frames;
    stepReach.group = history->group;
    stepReach.settle = history->settle;
    stepReach.carried = history->carried;
    if (step.selectsFrames) {
      std::vector<int64_t> sourceOf;
      for (int64_t n = 0; n < 3 * kLongestPattern; ++n) {
        RecordingPrefetcher prefetcher;
        try {
          chain.filter(step.filter).Prefetch(n, prefetcher);
        } catch (const HostError& error) {
          throw ChainError(step.name, error.what());
        }
        // A request for no frames ends the sampling, and the pattern is sought in the outputs seen
        // so far.
        if (prefetcher.calls.empty()) break;
        // The first frame asked for stands for the output's source, even when the filter requests
        // several.
        sourceOf.push_back(prefetcher.calls.front().frame);
      }
      const std::optional<SelectionPattern> pattern =
          FindSelectionPattern(sourceOf, kLongestPattern);
      if (!pattern) {
        reach.why = step.name + " selects its frames in no repeating pattern";
        reach.steps.clear();
        return reach;
      }
      stepReach.inputGroup = pattern->inputGroup;
      stepReach.outputGroup = pattern->outputGroup;
    }
    reach.steps.push_back(stepReach);
  }
  return reach;
}

}  // namespace tovra
