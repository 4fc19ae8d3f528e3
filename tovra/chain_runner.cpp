#include "tovra/chain_runner.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "host/host_error.h"
#include "host/recording_prefetcher.h"
#include "tovra/io/video_format.h"

namespace tovra {

namespace {

bool HasPitches(const Frame& frame, const PlanePitches& pitches) {
  for (int p = 0; p < frame.planeCount(); ++p)
    if (frame.pitch(p) != pitches.pitch[p]) return false;
  return true;
}

}  // namespace

Frame Relaid(const Frame& frame, const FrameSpacing& spacing, FramePool* pool) {
  Frame copy = TakeFrame(pool, ShapeFor(frame.format(), frame.width(), frame.height(), spacing));
  uint8_t* data[4] = {};
  int linesize[4] = {};
  for (int p = 0; p < copy.planeCount(); ++p) {
    data[p] = copy.plane(p);
    linesize[p] = static_cast<int>(copy.pitch(p));
  }
  CopyPicture(AvPictureOf(frame), data, linesize);
  return copy;
}

class ChainRunner::Stage {
 public:
  virtual ~Stage() = default;
  virtual std::optional<ChainFrame> Next() = 0;
};

namespace {

class FeedStage final : public ChainRunner::Stage {
 public:
  FeedStage(ChainRunner::Feed feed, int64_t firstFrame)
      : feed_(std::move(feed)), firstFrame_(firstFrame) {}
  std::optional<ChainFrame> Next() override {
    std::optional<Frame> frame = feed_();
    if (!frame) return std::nullopt;
    return ChainFrame{std::move(*frame), firstFrame_ + count_++};
  }
  int64_t count() const { return count_; }

 private:
  ChainRunner::Feed feed_;
  int64_t firstFrame_;
  int64_t count_ = 0;
};

// The number in a step's output stream of input number `frame`: the same for filters that keep
// the frame count, scaled by the frame rates for those that select frames.
int64_t OutputNumberOf(const ChainStep& step, int64_t frame) {
  if (!step.selectsFrames || frame == 0) return frame;
  const auto num =
      static_cast<__int128>(step.output.frameRateNumerator) * step.input.frameRateDenominator;
  const auto den =
      static_cast<__int128>(step.output.frameRateDenominator) * step.input.frameRateNumerator;
  if (num <= 0 || den <= 0) return frame;
  return static_cast<int64_t>(frame * num / den);
}

// A pixel-format conversion the host put in front of a filter.
class ConvertStage final : public ChainRunner::Stage {
 public:
  ConvertStage(ChainRunner::Stage& upstream, const ChainStep& step, const FrameSpacing& spacing,
               ColorInfo color, FramePool* pool)
      : upstream_(upstream),
        shape_(ShapeFor(step.output.format, step.output.width, step.output.height, spacing)),
        color_(color),
        pool_(pool) {}
  std::optional<ChainFrame> Next() override {
    std::optional<ChainFrame> in = upstream_.Next();
    if (!in) return std::nullopt;
    ChainFrame out{TakeFrame(pool_, shape_), in->origin};
    converter_.Convert(AvPictureOf(in->frame), color_, out.frame);
    GiveFrame(pool_, std::move(in->frame));
    return out;
  }

 private:
  ChainRunner::Stage& upstream_;
  FrameShape shape_;
  ColorInfo color_;
  FramePool* pool_;
  FrameConverter converter_;
};

// A filter's clipping: the part of the picture it is given, copied plane by plane.
class ClipStage final : public ChainRunner::Stage {
 public:
  ClipStage(ChainRunner::Stage& upstream, const ChainStep& step, const FrameSpacing& spacing,
            FramePool* pool)
      : upstream_(upstream),
        step_(step),
        shape_(ShapeFor(step.output.format, step.output.width, step.output.height, spacing)),
        pool_(pool) {}
  std::optional<ChainFrame> Next() override {
    std::optional<ChainFrame> in = upstream_.Next();
    if (!in) return std::nullopt;
    ChainFrame out{TakeFrame(pool_, shape_), in->origin};
    const Frame& source = in->frame;
    // Plane 0 starts `left` pixels in; the chroma planes as far in as their grid says.
    const int32_t pixelBytes = source.planeSize(0).rowBytes / std::max(1, source.width());
    for (int plane = 0; plane < out.frame.planeCount(); ++plane) {
      const PlaneSize size = out.frame.planeSize(plane);
      const int32_t column = plane == 0 ? step_.left * std::max(1, pixelBytes) : step_.chromaLeft;
      const int32_t row = plane == 0 ? step_.top : step_.chromaTop;
      if (size.rows == 0) continue;
      // Rows by pitch from the first one: Frame::Row checks every call.
      uint8_t* to = out.frame.Row(plane, 0);
      const uint8_t* from = source.Row(plane, row) + column;
      for (int32_t y = 0; y < size.rows; ++y)
        std::memcpy(to + out.frame.pitch(plane) * y, from + source.pitch(plane) * y, size.rowBytes);
    }
    GiveFrame(pool_, std::move(in->frame));
    return out;
  }

 private:
  ChainRunner::Stage& upstream_;
  ChainStep step_;
  FrameShape shape_;
  FramePool* pool_;
};

class FilterStage final : public ChainRunner::Stage {
 public:
  FilterStage(ChainRunner::Stage& upstream, HostedFilter& filter, const ChainStep& step,
              const FrameSpacing& spacing, int64_t firstFrame, FramePool* pool)
      : upstream_(upstream),
        pool_(pool),
        filter_(filter),
        step_(step),
        spacing_(spacing),
        sourcePitches_(PitchesFor(step.input.format, step.input.width, step.input.height, spacing)),
        repeatsLeft_(step.lag),
        inputFirst_(firstFrame),
        outputFirst_(OutputNumberOf(step, firstFrame)) {}

  std::optional<ChainFrame> Next() override {
    for (;;) {
      std::optional<ChainFrame> input = NextInput();
      if (!input) return std::nullopt;
      origins_.push_back(input->origin);
      // A filter sees its input stream's numbers: the frame it selected, or its call count.
      Frame output = RunOnce(std::move(input->frame),
                             step_.selectsFrames ? selectedFrame_ : inputFirst_ + calls_);
      ++calls_;
      // The first `lag` calls only fill the filter's history.
      if (calls_ <= step_.lag) continue;
      const int64_t origin = origins_.front();
      origins_.pop_front();
      return ChainFrame{std::move(output), origin};
    }
  }

 private:
  std::optional<ChainFrame> NextInput() {
    if (!inputEnded_) {
      std::optional<ChainFrame> input = step_.selectsFrames ? Selected() : ReadAhead();
      if (input) {
        if (step_.lag > 0 && (step_.selectsFrames || !ahead_)) {
          if (last_) GiveFrame(pool_, std::move(last_->frame));
          last_ = ChainFrame{CopyFrame(pool_, input->frame), input->origin};
        }
        return input;
      }
      inputEnded_ = true;
    }
    // At the end of the input the last frame is fed again `lag` times.
    if (repeatsLeft_ > 0 && last_) {
      --repeatsLeft_;
      return ChainFrame{CopyFrame(pool_, last_->frame), last_->origin};
    }
    return std::nullopt;
  }

  // The next upstream frame. A filter with lag reads one frame ahead, so that only the last
  // frame, which is fed again at the end, needs a copy kept.
  std::optional<ChainFrame> ReadAhead() {
    if (step_.lag == 0) return upstream_.Next();
    if (!primed_) {
      ahead_ = upstream_.Next();
      primed_ = true;
    }
    std::optional<ChainFrame> input = std::move(ahead_);
    ahead_.reset();
    if (input) ahead_ = upstream_.Next();
    return input;
  }

  // The source frame the filter asks for as the source of its next output frame.
  std::optional<ChainFrame> Selected() {
    const int64_t declared = step_.output.frameCount;
    const int64_t outputFrame = outputFirst_ + calls_;
    if (declared >= 0 && outputFrame >= declared) return std::nullopt;
    RecordingPrefetcher prefetcher;
    try {
      filter_.Prefetch(outputFrame, prefetcher);
    } catch (const HostError& error) {
      throw ChainError(step_.name, error.what());
    }
    if (prefetcher.calls.empty())
      throw ChainError(step_.name,
                       "named no source frame for output frame " + std::to_string(outputFrame));
    const int64_t wanted = prefetcher.calls.front().frame;
    selectedFrame_ = wanted;
    if (wanted < inputFirst_)
      throw ChainError(step_.name, "asked for source frame " + std::to_string(wanted));
    if (held_ && wanted < inputFirst_ + heldIndex_)
      throw ChainError(step_.name, "asked for source frame " + std::to_string(wanted) +
                                       " after frame " + std::to_string(inputFirst_ + heldIndex_) +
                                       "; frames go through the chain only once, in order");
    while (!held_ || inputFirst_ + heldIndex_ < wanted) {
      std::optional<ChainFrame> next = upstream_.Next();
      if (!next) return std::nullopt;  // the source ended before the frame asked for
      if (held_) GiveFrame(pool_, std::move(held_->frame));
      held_ = std::move(next);
      ++heldIndex_;
    }
    // The held frame may be asked for again: the filter gets a copy.
    return ChainFrame{CopyFrame(pool_, held_->frame), held_->origin};
  }

  Frame RunOnce(Frame source, int64_t frameNumber) {
    if (!HasPitches(source, sourcePitches_)) {
      Frame relaid = Relaid(source, spacing_, pool_);
      GiveFrame(pool_, std::move(source));
      source = std::move(relaid);
    }
    try {
      if (step_.separateBuffers) {
        Frame destination = NewDestination();
        filter_.Run(source, destination, frameNumber);
        GiveFrame(pool_, std::move(source));
        return destination;
      }
      filter_.Run(source, source, frameNumber);
      return source;
    } catch (const HostError& error) {
      throw ChainError(step_.name, error.what());
    } catch (const std::logic_error& error) {
      throw ChainError(step_.name, error.what());
    }
  }

  // A cleared destination frame, as a program that only runs filters gives them: the same
  // output whatever frame the buffer held before.
  Frame NewDestination() {
    if (!destinationShape_) {
      Frame first = filter_.MakeDestinationFrame(HostedFilter::Contents::Cleared);
      destinationShape_ = ShapeOf(first);
      return first;
    }
    Frame frame = TakeFrame(pool_, *destinationShape_);
    ClearPicture(frame);
    return frame;
  }

  ChainRunner::Stage& upstream_;
  FramePool* pool_;
  std::optional<FrameShape> destinationShape_;
  HostedFilter& filter_;
  ChainStep step_;
  FrameSpacing spacing_;
  PlanePitches sourcePitches_;
  int64_t calls_ = 0;
  int32_t repeatsLeft_;
  bool inputEnded_ = false;
  std::optional<ChainFrame> last_;
  std::optional<ChainFrame> ahead_;
  bool primed_ = false;
  std::deque<int64_t> origins_;
  std::optional<ChainFrame> held_;
  int64_t heldIndex_ = -1;
  int64_t selectedFrame_ = 0;
  int64_t inputFirst_;   // the input-stream number of the first frame this step gets
  int64_t outputFirst_;  // and of the first frame it gives
};

}  // namespace

ChainRunner::ChainRunner(FilterChain& chain, Feed feed, ColorInfo color, int64_t firstFrame,
                         FramePool* pool) {
  stages_.push_back(std::make_unique<FeedStage>(std::move(feed), firstFrame));
  int64_t frame = firstFrame;  // the first frame's number in the stream of the next step
  for (const ChainStep& step : chain.steps()) {
    Stage& upstream = *stages_.back();
    if (step.conversion)
      stages_.push_back(
          std::make_unique<ConvertStage>(upstream, step, chain.spacing(), color, pool));
    else if (step.clip)
      stages_.push_back(std::make_unique<ClipStage>(upstream, step, chain.spacing(), pool));
    else
      stages_.push_back(std::make_unique<FilterStage>(upstream, chain.filter(step.filter), step,
                                                      chain.spacing(), frame, pool));
    if (!step.conversion && !step.clip) frame = OutputNumberOf(step, frame);
  }
}

ChainRunner::~ChainRunner() = default;

std::optional<ChainFrame> ChainRunner::Next() {
  std::optional<ChainFrame> frame = stages_.back()->Next();
  if (frame) ++framesOut_;
  return frame;
}

int64_t ChainRunner::framesIn() const {
  return static_cast<const FeedStage&>(*stages_.front()).count();
}

}  // namespace tovra
