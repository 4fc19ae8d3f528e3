#include "tovra/chain_pipeline.h"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "tovra/chain_queue.h"

namespace tovra {

namespace {

// Input frames kept for the preview picture: enough to cover the distance between an output
// frame and its input frame (lags and frame selection).
constexpr size_t kKeptInputs = 64;

// The first failure of any thread wins; the others only stop.
class FirstError {
 public:
  void Set(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = error;
  }
  void RethrowIfAny() {
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

PipelineResult RunPipeline(VideoSource& source, FilterChain& chain, VideoSink* sink,
                           const PipelineOptions& options) {
  // Written frames go back to the source and the chain: enough for both queues full and the
  // frames each stage holds.
  FramePool pool(2 * options.queueDepth + 16);
  source.UsePool(&pool);
  struct PoolRelease {
    VideoSource& source;
    ~PoolRelease() { source.UsePool(nullptr); }
  } release{source};
  BoundedQueue<Frame> decoded(options.queueDepth);
  BoundedQueue<Frame> filtered(options.queueDepth);
  FirstError decodeError, encodeError;

  std::thread decoder([&] {
    try {
      while (std::optional<Frame> frame = source.Next()) {
        if (!decoded.Push(std::move(*frame))) return;
      }
      decoded.Close();
    } catch (...) {
      decodeError.Set(std::current_exception());
      decoded.Abort();
    }
  });
  std::thread encoder([&] {
    try {
      while (std::optional<Frame> frame = filtered.Pop()) {
        if (sink) sink->Write(*frame);
        pool.Give(std::move(*frame));
      }
    } catch (...) {
      encodeError.Set(std::current_exception());
      filtered.Abort();
      decoded.Abort();
    }
  });
  auto stopThreads = [&] {
    decoded.Abort();
    filtered.Abort();
    decoder.join();
    encoder.join();
  };

  PipelineResult result;
  std::deque<std::pair<int64_t, Frame>> kept;
  int64_t fed = 0;
  auto feed = [&]() -> std::optional<Frame> {
    std::optional<Frame> frame = decoded.Pop();
    if (frame && options.captureFrame) {
      if (kept.size() >= kKeptInputs) {
        pool.Give(std::move(kept.front().second));
        kept.pop_front();
      }
      kept.emplace_back(fed, CopyFrame(&pool, *frame));
    }
    if (frame) ++fed;
    return frame;
  };

  try {
    ChainRunner runner(chain, feed, options.color, options.firstFrame, &pool);
    while (std::optional<ChainFrame> out = runner.Next()) {
      if (options.stop && options.stop->load()) throw Interrupted();
      const int64_t index = runner.framesOut() - 1;
      if (index < options.skipOutputs) {
        pool.Give(std::move(out->frame));
        continue;
      }
      const int64_t written = index - options.skipOutputs;
      if (options.inspect) options.inspect(written, out->frame);
      if (options.keepOutputs >= 0 && written >= options.keepOutputs) break;
      ++result.framesWritten;
      if (options.captureFrame && index == *options.captureFrame) {
        result.capturedAfter = out->frame;
        result.capturedOrigin = out->origin;
        for (const auto& [origin, frame] : kept)
          if (origin == out->origin) result.capturedBefore = frame;
      }
      if (!filtered.Push(std::move(out->frame))) break;  // the encoder failed
      if (options.progress) options.progress(runner.framesIn(), runner.framesOut());
      if (options.stopAfterCapture && result.capturedAfter) break;
    }
    result.framesIn = runner.framesIn();
    result.framesOut = runner.framesOut();
  } catch (...) {
    stopThreads();
    throw;
  }
  filtered.Close();
  encoder.join();
  if (options.stopAfterCapture && result.capturedAfter) {
    decoded.Abort();
  } else {
    // Read the input to its end even when the chain needed fewer frames, so that damage at the
    // end of the input is always reported, whatever the threads' timing.
    while (decoded.Pop()) ++result.framesIn;
  }
  decoder.join();
  encodeError.RethrowIfAny();
  decodeError.RethrowIfAny();
  if (options.stop && options.stop->load()) throw Interrupted();
  return result;
}

}  // namespace tovra
