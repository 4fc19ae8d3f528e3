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
  // `threads`: the decoder's threads, 0 for as many as the machine has.
  DecoderSource(const std::string& path, std::optional<int32_t> format, FrameSpacing spacing,
                int threads = 0);
  ~DecoderSource() override;
  std::optional<Frame> Next() override;

  AVPixelFormat nativeFormat() const { return native_; }

  // Decoding starts again from the key frame at or before `timestamp` (in timeBase()); false
  // when the demuxer cannot seek there. Packets before the first key packet are dropped.
  bool SeekBefore(int64_t timestamp);
  // The timestamp of the key packet decoding started from after the last seek, or INT64_MIN
  // while none came.
  int64_t seekKeyTimestamp() const { return seekKeyTimestamp_; }
  // The timestamp of the frame Next delivered last (the decoder's best estimate), or
  // INT64_MIN when the file gave none.
  int64_t lastTimestamp() const { return lastTimestamp_; }
  Rational timeBase() const { return timeBase_; }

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
  int64_t lastTimestamp_ = 0;
  bool waitingForKey_ = false;
  int64_t seekKeyTimestamp_ = 0;
  Rational timeBase_;
  AVPixelFormat native_ = AV_PIX_FMT_NONE;
  FrameConverter converter_;
  std::unique_ptr<DemuxerLog> log_;
};

// FFmpeg's text for an error code.
std::string AvErrorText(int error);

}  // namespace tovra
