// Keeping stretches of the source, as a VirtualDub edit list and selection do: the frames of
// each stretch in turn, the rest read and dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tovra/io/video_stream.h"

namespace tovra {

// Source frames [start, start + length); length -1 runs to the end of the source.
struct FrameStretch {
  int64_t start = 0;
  int64_t length = -1;
};

// The stretches must be ascending and apart (the source is read once, front to back).
std::unique_ptr<VideoSource> SelectFrames(std::unique_ptr<VideoSource> source,
                                          std::vector<FrameStretch> stretches);

// The part [first, end) of the timeline the stretches make, as source stretches (end -1: to
// the end of the timeline).
std::vector<FrameStretch> CutTimeline(const std::vector<FrameStretch>& stretches, int64_t first,
                                      int64_t end);

}  // namespace tovra
