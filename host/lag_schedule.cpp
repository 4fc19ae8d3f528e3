/*
 * Works out which source frame each call of a lagging filter receives and which output it yields,
 * then runs a whole sequence that way. RunSequence takes the lag from the filter's last
 * description and relies on Run's own frame counter, so the filter should be freshly started.
 */
#include "host/lag_schedule.h"

#include <algorithm>
#include <stdexcept>

#include "host/hosted_filter.h"

namespace tovra {

// Negative arguments count as 0. With lag 2 and 3 source frames there are 5 runs, fed 0, 1, 2, 2,
// 2; runs 0 and 1 give nothing and runs 2 to 4 give outputs 0 to 2.
LagSchedule::LagSchedule(int32_t lag, int64_t sourceFrames)
    : lag_(lag < 0 ? 0 : lag), sourceFrames_(sourceFrames < 0 ? 0 : sourceFrames) {}

int64_t LagSchedule::runCount() const { return sourceFrames_ == 0 ? 0 : sourceFrames_ + lag_; }

int64_t LagSchedule::SourceFrameOfRun(int64_t run) const {
  return std::clamp<int64_t>(run, 0, sourceFrames_ > 0 ? sourceFrames_ - 1 : 0);
}

std::optional<int64_t> LagSchedule::OutputFrameOfRun(int64_t run) const {
  if (run < lag_ || run >= runCount()) return std::nullopt;
  return run - lag_;
}

std::vector<Frame> RunSequence(HostedFilter& filter, const std::vector<Frame>& sources) {
  const OutputDescription& output = filter.output();
  const LagSchedule schedule(output.lag, static_cast<int64_t>(sources.size()));
  std::vector<Frame> outputs;
  outputs.reserve(sources.size());
  for (int64_t run = 0; run < schedule.runCount(); ++run) {
    // A fresh copy per call: an in-place filter overwrites it, and the caller's frames stay.
    Frame source = sources[static_cast<size_t>(schedule.SourceFrameOfRun(run))];
    if (output.separateBuffers) {
      Frame destination = filter.MakeDestinationFrame();
      filter.Run(source, destination);
      if (schedule.OutputFrameOfRun(run)) outputs.push_back(std::move(destination));
    } else {
      filter.Run(source, source);
      if (schedule.OutputFrameOfRun(run)) outputs.push_back(std::move(source));
    }
  }
  return outputs;
}

}  // namespace tovra
