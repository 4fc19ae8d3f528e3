// Where the sound of a source lands in an output made of stretches of it, one after another.
// Times are microseconds; source times count from the source's first video frame, output times
// from the output's first frame.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "tovra/io/frame_selection.h"
#include "tovra/io/video_format.h"

namespace tovra {

constexpr int64_t kOpenEnd = std::numeric_limits<int64_t>::max();

// Source times [start, end); end kOpenEnd runs to the end of the source.
struct TimeRange {
  int64_t start = 0;
  int64_t end = kOpenEnd;
};

class SoundTimeline {
 public:
  // The ranges must be ascending and apart, and only the last may be open; throws
  // std::invalid_argument otherwise.
  explicit SoundTimeline(std::vector<TimeRange> ranges = {TimeRange{}});

  // Nothing at or after output time `end` is kept (the picture ends there).
  void CutAt(int64_t end) { cut_ = end; }

  // The output time of a piece of sound starting at source time `start`, or nullopt when it is
  // left out: it must start inside a range and its middle must come before the range's end and
  // before the cut, so each edge is off by at most half a piece.
  std::optional<int64_t> Place(int64_t start, int64_t duration) const;

  // The source time that plays at output time `at`; past the last range, its end.
  int64_t SourceAt(int64_t at) const;
  // The source time the output starts at.
  int64_t Start() const { return ranges_.empty() ? 0 : ranges_.front().start; }

 private:
  std::vector<TimeRange> ranges_;
  std::vector<int64_t> offsets_;  // output time of each range's start
  int64_t cut_ = kOpenEnd;
};

// The source frame stretches of an edit list as source times at `rate`.
std::vector<TimeRange> TimeRangesOf(const std::vector<FrameStretch>& stretches, Rational rate);

}  // namespace tovra
