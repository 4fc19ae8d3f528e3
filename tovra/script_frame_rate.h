// The output rate a script's frame-rate lines ask for: every n-th frame of the chain's output
// (decimation), or the chain's output brought to a target rate where that is exact.
#pragma once

#include <cstdint>
#include <string>

#include "tovra/cli_script.h"
#include "tovra/io/video_format.h"

namespace tovra {

struct OutputRatePlan {
  int64_t keepEvery = 1;  // keep output frames 0, n, 2n, ...
  Rational rate;          // the rate of the frames kept
};

// Plans the step after the chain for frames at `chainRate`. A target rate is reached only when
// every frame kept falls on a frame of the chain (the chain's rate a whole multiple of it); any
// other target is a UsageError naming the script line (`name`:line), as is a rate that does
// not fit.
OutputRatePlan PlanOutputRate(const ScriptFrameRate& frameRate, Rational chainRate,
                              const std::string& name);

// Frames kept of `frames` output frames (-1 when not known).
int64_t FramesKept(int64_t frames, int64_t keepEvery);

}  // namespace tovra
