// Headerless raw video: each frame its planes in order, each plane top row first, rows packed
// without padding.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/frame_buffer.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

// --raw WxH:FORMAT[:RATE], e.g. "720x480:yuv420p:30000/1001" (rate 25 when left out).
struct RawLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
  Rational rate{25, 1};
};
// nullopt, with the reason in `error`, when the text does not read.
std::optional<RawLayout> ParseRawLayout(std::string_view text, std::string* error);

size_t RawFrameBytes(int32_t format, int32_t width, int32_t height);
// Reads one frame's planes into `frame`, and up to `lookahead` bytes after it into the file's
// buffer in the same system call. False when the input ended before the frame's first byte;
// throws InputError when it ends inside the frame.
bool ReadRawPicture(InputFile& file, Frame& frame, int64_t frameNumber, size_t lookahead = 0);
// Writes `before` and then the frame's planes, in one system call.
void WriteRawPicture(OutputFile& file, const Frame& frame, std::string_view before = {});

class RawSource : public VideoSource {
 public:
  RawSource(const std::string& path, const RawLayout& layout, FrameSpacing spacing);
  std::optional<Frame> Next() override;

 private:
  InputFile file_;
  FrameSpacing spacing_;
  int64_t frames_ = 0;
};

class RawSink : public VideoSink {
 public:
  explicit RawSink(const std::string& path) : file_(path) {}
  void Write(const Frame& frame) override { WriteRawPicture(file_, frame); }
  void Finish() override { file_.Commit(); }
  std::string Kind() const override { return "raw"; }

 private:
  OutputFile file_;
};

}  // namespace tovra
