// Opening the input named on the command line: a file (Y4M read directly, anything else through
// libavformat), "-" for Y4M on standard input, headerless raw frames with --raw, or a built-in
// demo clip.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/frame_buffer.h"
#include "tovra/io/raw_video.h"
#include "tovra/io/video_stream.h"

namespace tovra {

struct InputOptions {
  std::string name;
  std::optional<RawLayout> raw;   // --raw: the name holds headerless frames of this shape
  std::optional<int32_t> format;  // --format: the chain format wanted
  int64_t frameLimit = -1;        // --frames: at most this many frames (-1: all)
  FrameSpacing spacing;           // layout of the delivered frames
  // Deliver from this frame on (up to frameLimit, still counted from frame 0). A decoded file
  // seeks there by timestamps, counted from `firstTimestamp`, the timestamp of its frame 0
  // (see video_seek.h); other inputs read up to it.
  int64_t firstFrame = 0;
  int64_t firstTimestamp = 0;
  // Reading up to firstFrame ends early when this becomes true (the run is being stopped).
  const std::atomic<bool>* stop = nullptr;
  int decoderThreads = 0;  // 0: as many as the machine has
};

// Throws InputError for inputs that are missing, unknown or unreadable.
std::unique_ptr<VideoSource> OpenInput(const InputOptions& options);

}  // namespace tovra
