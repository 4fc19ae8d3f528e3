// Pulls frames through a described and started FilterChain, giving every filter what a real
// host guarantees:
//  - lag: the outputs of a filter's first `lag` Run calls are discarded, and at the end of the
//    input the last frame is fed again `lag` times, so every input frame comes out;
//  - frame selection: a filter that asks for its source frames (through the prefetcher) gets, for
//    each of its output frames, the source frame it named, while every source frame still passes
//    in order through the filters before it (they count their own calls);
//  - frames laid out as planned: each Run gets frames with the chain's spacing.
// All calls into the filters happen on the thread that calls Next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/frame_buffer.h"
#include "tovra/chain.h"
#include "tovra/io/frame_pool.h"
#include "tovra/io/video_convert.h"

namespace tovra {

struct ChainFrame {
  Frame frame;
  int64_t origin = 0;  // the input frame this frame comes from (numbered from firstFrame)
};

class ChainRunner {
 public:
  // The chain's input frames, in order; nullopt at the end.
  using Feed = std::function<std::optional<Frame>()>;

  // `firstFrame` is the input number of the feed's first frame (a run from a later frame);
  // every filter then sees the numbers of its own input stream from there. Frames the runner
  // makes come from `pool` (not owned; null: new ones), and the ones it is done with go back.
  ChainRunner(FilterChain& chain, Feed feed, ColorInfo color = {}, int64_t firstFrame = 0,
              FramePool* pool = nullptr);
  ~ChainRunner();
  ChainRunner(const ChainRunner&) = delete;
  ChainRunner& operator=(const ChainRunner&) = delete;

  // The next output frame of the chain, or nullopt when it has no more. Throws ChainError.
  std::optional<ChainFrame> Next();

  int64_t framesIn() const;  // input frames taken from the feed so far
  int64_t framesOut() const { return framesOut_; }

  class Stage;

 private:
  std::vector<std::unique_ptr<Stage>> stages_;
  int64_t framesOut_ = 0;
};

// A copy of `frame` with its planes laid out by `spacing` (from `pool` when given).
Frame Relaid(const Frame& frame, const FrameSpacing& spacing, FramePool* pool = nullptr);

}  // namespace tovra
