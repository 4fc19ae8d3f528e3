/*
 * Wraps a video source so that reading it yields just the chosen stretches, and cuts a list of
 * stretches down to a range of their joined timeline. The wrapper works out its frame count once,
 * when built, then walks stretches and source forward together without seeking.
 */
#include "tovra/io/frame_selection.h"

#include <algorithm>

namespace tovra {

namespace {

class SelectedSource : public VideoSource {
 public:
  SelectedSource(std::unique_ptr<VideoSource> source, std::vector<FrameStretch> stretches)
      : source_(std::move(source)), stretches_(std::move(stretches)) {
    info_ = source_->info();
    const int64_t total = info_.frameCount;
    int64_t kept = 0;
    for (const FrameStretch& stretch : stretches_) {
      // An open stretch over a source of unknown length makes the sum unknown too.
      if (stretch.length < 0 && total < 0) {
        kept = -1;
        break;
      }
      const int64_t end = stretch.length < 0 ? total : stretch.start + stretch.length;
      // Clipped to the source: start 90, length 20 and total 100 count 10, and a start past the
      // end counts 0.
      kept += std::max<int64_t>(0, (total < 0 ? end : std::min(end, total)) - stretch.start);
    }
    info_.frameCount = kept;
    info_.estimatedFrames = -1;  // the whole source's, not the selection's
  }

  std::optional<Frame> Next() override {
    while (next_ < stretches_.size()) {
      const FrameStretch& stretch = stretches_[next_];
      if (stretch.length >= 0 && read_ >= stretch.start + stretch.length) {
        ++next_;
        continue;
      }
      std::optional<Frame> frame = source_->Next();
      if (!frame) return std::nullopt;
      // Counts dropped frames as well, so read_ stays the source index of the next frame.
      if (read_++ >= stretch.start) return frame;
      GiveFrame(pool_, std::move(*frame));
    }
    return std::nullopt;
  }
  void UsePool(FramePool* pool) override {
    VideoSource::UsePool(pool);
    source_->UsePool(pool);
  }

 private:
  std::unique_ptr<VideoSource> source_;
  std::vector<FrameStretch> stretches_;
  size_t next_ = 0;
  int64_t read_ = 0;  // source frames read so far
};

}  // namespace

std::unique_ptr<VideoSource> SelectFrames(std::unique_ptr<VideoSource> source,
                                          std::vector<FrameStretch> stretches) {
  return std::make_unique<SelectedSource>(std::move(source), std::move(stretches));
}

std::vector<FrameStretch> CutTimeline(const std::vector<FrameStretch>& stretches, int64_t first,
                                      int64_t end) {
  std::vector<FrameStretch> cut;
  int64_t at = 0;  // timeline frame where the stretch starts
  for (const FrameStretch& stretch : stretches) {
    const int64_t from = std::max(first, at);
    const int64_t stretchEnd = stretch.length < 0 ? -1 : at + stretch.length;
    int64_t to = stretchEnd;
    if (end >= 0) to = to < 0 ? end : std::min(to, end);
    // Stretches {10, 5} and {20, 5} cut to [3, 8) give {13, 2} and {20, 3}. A negative `to` means
    // that neither the stretch nor the cut has an end.
    if (to < 0 || from < to) cut.push_back({stretch.start + (from - at), to < 0 ? -1 : to - from});
    if (stretchEnd < 0) break;
    at = stretchEnd;
  }
  return cut;
}

}  // namespace tovra
