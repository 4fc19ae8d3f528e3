// One run of tovra: decoding, filtering and encoding on three threads joined by bounded queues.
// The filters are called only from the calling thread (the filtering thread), so each instance
// sees one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "tovra/chain.h"
#include "tovra/chain_runner.h"
#include "tovra/io/video_stream.h"

namespace tovra {

// The user asked to stop (Ctrl-C).
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

struct PipelineOptions {
  // Keep this output frame and the input frame it came from (for the preview picture).
  std::optional<int64_t> captureFrame;
  // Stop as soon as the captured frame is out (a preview that writes nothing else).
  bool stopAfterCapture = false;
  size_t queueDepth = 8;
  ColorInfo color;
  // Called on the filtering thread after each output frame, with frames in and out so far.
  std::function<void(int64_t in, int64_t out)> progress;
  // Checked between frames; when it becomes true the run stops with Interrupted.
  const std::atomic<bool>* stop = nullptr;
  // A run of a segment: the source starts at input frame `firstFrame`; the first
  // `skipOutputs` output frames (its pre-roll) are dropped and at most `keepOutputs` are
  // written (-1: all). `inspect` sees every written frame and the first one after them.
  int64_t firstFrame = 0;
  int64_t skipOutputs = 0;
  int64_t keepOutputs = -1;
  std::function<void(int64_t index, const Frame& frame)> inspect;
};

struct PipelineResult {
  int64_t framesIn = 0;
  int64_t framesOut = 0;
  int64_t framesWritten = 0;            // framesOut less the dropped pre-roll and what came after
  std::optional<Frame> capturedBefore;  // the input frame of the captured output frame
  std::optional<Frame> capturedAfter;
  int64_t capturedOrigin = -1;
};

// Runs the described and started chain over `source` into `sink` (null: frames are dropped).
// The sink is not finished here. Rethrows the first failure of any of the three threads.
PipelineResult RunPipeline(VideoSource& source, FilterChain& chain, VideoSink* sink,
                           const PipelineOptions& options);

}  // namespace tovra
