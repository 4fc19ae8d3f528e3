// Encoded outputs through libavcodec and libavformat: lossless FFV1 in Matroska or AVI, H.264
// (libx264) in MP4. Written under a temporary name and renamed when complete.
#pragma once

#include <string>

#include "tovra/io/video_convert.h"
#include "tovra/io/video_stream.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct AVFrame;

namespace tovra {

enum class EncodedKind { Ffv1Matroska, Ffv1Avi, H264Mp4 };

class EncoderSink : public VideoSink {
 public:
  // Throws OutputError when the encoder or the file cannot be set up.
  EncoderSink(const std::string& path, EncodedKind kind, const StreamInfo& info);
  ~EncoderSink() override;
  void Write(const Frame& frame) override;
  void Finish() override;
  std::string Kind() const override;

  // The pixel format the encoder is fed for chain frames of `format` (a conversion when the
  // codec cannot take the chain format as it is).
  static AVPixelFormat EncodedFormat(EncodedKind kind, int32_t format, int32_t width,
                                     int32_t height);

 private:
  void Drain();
  void Release();

  std::string path_;
  std::string temporaryPath_;
  EncodedKind kind_;
  StreamInfo info_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int64_t written_ = 0;
  bool fileCreated_ = false;
  bool finished_ = false;
  FrameConverter converter_;
};

}  // namespace tovra
