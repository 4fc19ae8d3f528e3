// Feeding a filter with lag without a chain runner. Call i of Run gets source frame
// min(i, count - 1): after the last source frame the last one is fed again `lag` times. The
// output of call i is output frame i - lag; the first `lag` outputs are discarded.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/frame_buffer.h"

namespace tovra {

class HostedFilter;

class LagSchedule {
 public:
  LagSchedule(int32_t lag, int64_t sourceFrames);

  int64_t runCount() const;  // source frames + lag (0 without source frames)
  int64_t SourceFrameOfRun(int64_t run) const;
  std::optional<int64_t> OutputFrameOfRun(int64_t run) const;  // nullopt: discard

 private:
  int64_t lag_;
  int64_t sourceFrames_;
};

// Runs a started filter over `sources` (frames of the planned source layout) following its
// lag, with separate destination frames when the filter asked for them and in place otherwise
// (each call then gets a fresh copy of its source frame). Returns one frame per source frame.
std::vector<Frame> RunSequence(HostedFilter& filter, const std::vector<Frame>& sources);

}  // namespace tovra
