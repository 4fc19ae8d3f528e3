// What flows in and out of tovra: a stream description, sources that deliver frames in a chain
// format, and sinks that store them.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "host/frame_buffer.h"
#include "tovra/io/frame_pool.h"
#include "tovra/io/video_format.h"

namespace tovra {

struct StreamInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;  // chain format of the frames
  Rational rate{25, 1};
  int64_t frameCount = -1;  // -1 when not known in advance
  // The length judged from the file's duration when it does not count its frames (Matroska):
  // good for a progress line, not for deciding where the input ends. -1 when not known.
  int64_t estimatedFrames = -1;
  char interlace = 'p';  // as Y4M says it: p progressive, t top first, b bottom first, ? unknown
  // Matrix and range used when converting between RGB and YCbCr.
  AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;
  // Header tokens of a Y4M input after its signature, kept so that a Y4M output of the same
  // geometry and format reproduces the header byte for byte.
  std::vector<std::string> y4mTokens;
  std::string origin;  // how the input described itself ("h264 1920x1080 yuv420p", "demo:telecine")
};

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  const StreamInfo& info() const { return info_; }
  // The next frame in info().format, or nullopt at the end of the input. Throws InputError for
  // unreadable or damaged input.
  virtual std::optional<Frame> Next() = 0;
  // From now on the frames the source makes come from `pool` (not owned; null: new ones).
  virtual void UsePool(FramePool* pool) { pool_ = pool; }

 protected:
  // A frame of the stream's format and size laid out by `spacing`, its picture to be written.
  Frame MakeFrame(const FrameSpacing& spacing) const {
    return TakeFrame(pool_, ShapeFor(info_.format, info_.width, info_.height, spacing));
  }

  StreamInfo info_;
  FramePool* pool_ = nullptr;
};

class VideoSink {
 public:
  // Without Finish the sink throws its output away (a temporary file is removed).
  virtual ~VideoSink() = default;
  virtual void Write(const Frame& frame) = 0;
  // Flushes and puts the output in place under its final name.
  virtual void Finish() = 0;
  // A short word for the summary: "y4m", "raw", "ffv1/matroska", ...
  virtual std::string Kind() const = 0;
};

// Input that cannot be read: missing, unknown, damaged or truncated.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Output that cannot be written or encoded.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovra
