// What a described chain tells about its reach: for every step its lag, the history the module's
// list gives its filter, and for a frame-selecting filter the pattern of the frames it asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tovra/chain.h"
#include "tovra/segment_plan.h"

namespace tovra {

struct ChainReach {
  std::vector<StepReach> steps;
  std::string why;  // when the chain cannot be cut: the reason; the steps are then empty
  bool cuttable() const { return why.empty(); }
};

// The chain must be described. Asks frame-selecting filters (through their prefetch) for the
// source frames of their first outputs.
ChainReach ReachOf(FilterChain& chain);

// For a frame-selecting filter: the smallest period of `sourceOf` (output frame -> source
// frame), as {input frames, output frames} per repeat, or nullopt when none up to `longest`
// output frames shows.
struct SelectionPattern {
  int64_t inputGroup = 1;
  int64_t outputGroup = 1;
};
std::optional<SelectionPattern> FindSelectionPattern(const std::vector<int64_t>& sourceOf,
                                                     int64_t longest);

}  // namespace tovra
