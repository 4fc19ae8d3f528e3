/*
 * Converts between times in a source and times in an output that strings its kept ranges together.
 * The constructor validates the ranges and notes the output time at which each begins; Place uses
 * those offsets to go from source to output, SourceAt to go back.
 */
#include "tovra/io/sound_timeline.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <stdexcept>

namespace tovra {

SoundTimeline::SoundTimeline(std::vector<TimeRange> ranges) : ranges_(std::move(ranges)) {
  int64_t at = 0;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const TimeRange& range = ranges_[i];
    if (range.start < 0 || range.end <= range.start)
      throw std::invalid_argument("a sound range must start at 0 or later and not be empty");
    if (i > 0 && range.start < ranges_[i - 1].end)
      throw std::invalid_argument("sound ranges must be ascending and apart");
    if (range.end == kOpenEnd && i + 1 < ranges_.size())
      throw std::invalid_argument("only the last sound range may run to the end");
    // Ranges of 0 to 2 s and 5 to 6 s get the offsets 0 and 2 s.
    offsets_.push_back(at);
    if (range.end != kOpenEnd) at += range.end - range.start;
  }
}

std::optional<int64_t> SoundTimeline::Place(int64_t start, int64_t duration) const {
  const int64_t half = duration > 0 ? duration / 2 : 0;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const TimeRange& range = ranges_[i];
    if (start < range.start || start >= range.end) continue;
    // For a range ending at 2000000, a piece of 20000 is kept from 1985000 (middle 1995000) but
    // dropped from 1990000, whose middle falls on the end.
    if (range.end != kOpenEnd && start + half >= range.end) return std::nullopt;
    const int64_t at = start - range.start + offsets_[i];
    if (cut_ != kOpenEnd && at + half >= cut_) return std::nullopt;
    return at;
  }
  return std::nullopt;
}

int64_t SoundTimeline::SourceAt(int64_t at) const {
  if (ranges_.empty()) return 0;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const TimeRange& range = ranges_[i];
    if (range.end == kOpenEnd || at < offsets_[i] + (range.end - range.start))
      return range.start + std::max<int64_t>(0, at - offsets_[i]);
  }
  return ranges_.back().end;
}

std::vector<TimeRange> TimeRangesOf(const std::vector<FrameStretch>& stretches, Rational rate) {
  std::vector<TimeRange> ranges;
  if (rate.num == 0 || rate.den == 0) return ranges;
  // Rescaled from the frame number each time, so rounding does not add up: frame 100 at 30000/1001
  // is 3336667.
  auto time = [&](int64_t frame) { return av_rescale(frame, 1000000LL * rate.den, rate.num); };
  for (const FrameStretch& stretch : stretches) {
    if (stretch.length == 0) continue;
    ranges.push_back({time(stretch.start),
                      stretch.length < 0 ? kOpenEnd : time(stretch.start + stretch.length)});
  }
  return ranges;
}

}  // namespace tovra
