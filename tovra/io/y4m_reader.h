// Reads a YUV4MPEG2 stream (a file or standard input) frame by frame.
#pragma once

#include <optional>
#include <string>

#include "host/frame_buffer.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

class Y4mSource : public VideoSource {
 public:
  // Reads and checks the stream header; throws InputError when it is not Y4M or not supported.
  Y4mSource(const std::string& path, FrameSpacing spacing);
  std::optional<Frame> Next() override;

 private:
  InputFile file_;
  FrameSpacing spacing_;
  int64_t frames_ = 0;
};

// True when the first bytes of a file are the Y4M signature.
bool LooksLikeY4m(const std::string& path);

}  // namespace tovra
