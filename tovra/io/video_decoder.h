// Any file libavformat opens and libavcodec decodes, delivered frame by frame in a chain format.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/frame_buffer.h"
#include "tovra/io/video_convert.h"
#include "tovra/io/video_stream.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace tovra {

class DemuxerLog;

class DecoderSource : public VideoSource {
 public:
  // Opens the file's best video stream. `format` picks the chain format of the frames; without
  // it the stream's own format when it is a chain format, else the nearest. Throws InputError.
  // An error the demuxer logs while reading (a file cut short, damaged packets) fails the read
  // at the end of the input with that message: the frames before it came out, not the whole.
  DecoderSource(const std::string& path, std::optional<int32_t> format, FrameSpacing spacing);
  ~DecoderSource() override;
  std::optional<Frame> Next() override;

  AVPixelFormat nativeFormat() const { return native_; }

 private:
  bool ReceiveFrame();  // a decoded frame in frame_, false when the decoder wants more input
  Frame Deliver();

  std::string path_;
  FrameSpacing spacing_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  bool draining_ = false;
  bool finished_ = false;
  int64_t decoded_ = 0;
  AVPixelFormat native_ = AV_PIX_FMT_NONE;
  FrameConverter converter_;
  std::unique_ptr<DemuxerLog> log_;
};

// FFmpeg's text for an error code.
std::string AvErrorText(int error);

}  // namespace tovra
