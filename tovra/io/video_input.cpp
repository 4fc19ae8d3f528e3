/*
 * Opens the input the options describe and wraps it in stages that skip, convert and limit its
 * frames. Each stage is itself a VideoSource that owns the one inside it, copies its stream info
 * with the changes it causes, and pulls frames through Next() on demand. UsePool is handed down
 * the chain, so the stages recycle frames through the same pool. The order in which OpenInput
 * stacks the stages decides which frames are converted and how they are counted.
 */
#include "tovra/io/video_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tovra/io/demo_clips.h"
#include "tovra/io/video_convert.h"
#include "tovra/io/video_decoder.h"
#include "tovra/io/video_seek.h"
#include "tovra/io/y4m_reader.h"

namespace tovra {

namespace {

// Delivers the frames of a source in another chain format.
class ConvertingSource final : public VideoSource {
 public:
  ConvertingSource(std::unique_ptr<VideoSource> inner, int32_t format, FrameSpacing spacing)
      : inner_(std::move(inner)), spacing_(spacing) {
    // Read through the member inner_, because the parameter has already been moved from.
    info_ = inner_->info();
    info_.format = format;
    info_.y4mTokens.clear();  // the header described the original format
  }
  std::optional<Frame> Next() override {
    std::optional<Frame> in = inner_->Next();
    if (!in) return std::nullopt;
    Frame out = MakeFrame(spacing_);
    converter_.Convert(AvPictureOf(*in), ColorInfo{info_.colorSpace, info_.colorRange}, out);
    // The source frame goes back to the pool only after Convert has read its pixels.
    GiveFrame(pool_, std::move(*in));
    return out;
  }
  void UsePool(FramePool* pool) override {
    VideoSource::UsePool(pool);
    inner_->UsePool(pool);
  }

 private:
  std::unique_ptr<VideoSource> inner_;
  FrameSpacing spacing_;
  FrameConverter converter_;
};

// Stops a source after a number of frames.
class LimitedSource final : public VideoSource {
 public:
  LimitedSource(std::unique_ptr<VideoSource> inner, int64_t limit)
      : inner_(std::move(inner)), limit_(limit) {
    info_ = inner_->info();
    // A length not known beforehand stays unknown: the input may end before the limit.
    if (info_.frameCount > limit) info_.frameCount = limit;
    // With a limit of 100 an unknown estimate becomes 100, whereas frameCount stays unknown.
    if (info_.estimatedFrames < 0 || info_.estimatedFrames > limit) info_.estimatedFrames = limit;
  }
  std::optional<Frame> Next() override {
    // Tested before the inner source is asked, so no frame beyond the limit is read or decoded.
    if (delivered_ >= limit_) return std::nullopt;
    std::optional<Frame> frame = inner_->Next();
    if (frame) ++delivered_;
    return frame;
  }
  void UsePool(FramePool* pool) override {
    VideoSource::UsePool(pool);
    inner_->UsePool(pool);
  }

 private:
  std::unique_ptr<VideoSource> inner_;
  int64_t limit_;
  int64_t delivered_ = 0;
};

// Drops the frames of a source before a frame, for inputs that are only read in order.
class SkippingSource final : public VideoSource {
 public:
  SkippingSource(std::unique_ptr<VideoSource> inner, int64_t skip, const std::atomic<bool>* stop)
      : inner_(std::move(inner)), skip_(skip), stop_(stop) {
    info_ = inner_->info();
    if (info_.frameCount >= 0) info_.frameCount = std::max<int64_t>(0, info_.frameCount - skip);
  }
  std::optional<Frame> Next() override {
    // Skipping happens on the first Next() call, not on opening. A stop request looks like the end
    // of the input to the caller, and it is looked at only while frames are being dropped.
    for (; skip_ > 0; --skip_) {
      if (stop_ && stop_->load()) return std::nullopt;
      std::optional<Frame> skipped = inner_->Next();
      if (!skipped) return std::nullopt;
      GiveFrame(pool_, std::move(*skipped));
    }
    return inner_->Next();
  }
  void UsePool(FramePool* pool) override {
    VideoSource::UsePool(pool);
    inner_->UsePool(pool);
  }

 private:
  std::unique_ptr<VideoSource> inner_;
  int64_t skip_;
  const std::atomic<bool>* stop_;
};

// The order of the tests matters. Demo names are not files, so they come before the access check,
// and the raw option comes before the Y4M test, so that headerless data is never examined for a
// header. What is left goes to the decoder, which seeks to the first frame itself.
std::unique_ptr<VideoSource> OpenNative(const InputOptions& options, FrameSpacing spacing) {
  const std::string& name = options.name;
  if (IsDemoName(name)) {
    const std::optional<DemoKind> kind = DemoKindFromName(name);
    if (!kind)
      throw InputError("unknown demo clip '" + name + "' (demo:telecine or demo:interlaced)");
    const int64_t frames = options.frameLimit >= 0 ? options.frameLimit : kDemoFrames;
    return std::make_unique<DemoSource>(*kind, frames, spacing);
  }
  if (name != "-" && access(name.c_str(), R_OK) != 0)
    throw InputError("cannot open " + name + ": " + std::strerror(errno));
  if (options.raw) return std::make_unique<RawSource>(name, *options.raw, spacing);
  if (name == "-" || LooksLikeY4m(name)) return std::make_unique<Y4mSource>(name, spacing);
  auto decoder =
      std::make_unique<DecoderSource>(name, options.format, spacing, options.decoderThreads);
  if (options.firstFrame > 0)
    return StartAtFrame(std::move(decoder), options.firstFrame, options.firstTimestamp);
  return decoder;
}

// Must stay in step with the choices in OpenNative: true means the decoder was used and already
// starts at firstFrame. If the two disagreed, the leading frames would be dropped twice or not at
// all.
bool SeeksItself(const InputOptions& options) {
  return !IsDemoName(options.name) && !options.raw && options.name != "-" &&
         !LooksLikeY4m(options.name);
}

}  // namespace

std::unique_ptr<VideoSource> OpenInput(const InputOptions& options) {
  std::unique_ptr<VideoSource> source = OpenNative(options, options.spacing);
  // Skipping sits beneath the conversion, so that dropped frames are not converted first.
  if (options.firstFrame > 0 && !SeeksItself(options))
    source = std::make_unique<SkippingSource>(std::move(source), options.firstFrame, options.stop);
  // Sources that decode to frames of their own (demo, raw, Y4M) are converted when needed.
  if (options.format && source->info().format != *options.format) {
    source =
        std::make_unique<ConvertingSource>(std::move(source), *options.format, options.spacing);
  }
  // frameLimit counts from frame 0 of the input: firstFrame 30 with a limit of 100 leaves 70
  // frames, and with a limit of 20 it leaves none.
  if (options.frameLimit >= 0)
    source = std::make_unique<LimitedSource>(
        std::move(source), std::max<int64_t>(0, options.frameLimit - options.firstFrame));
  return source;
}

}  // namespace tovra
