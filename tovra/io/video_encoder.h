// Encoded outputs through libavcodec and libavformat: lossless FFV1 in Matroska or AVI, H.264
// (libx264) in MP4, or the video encoder the user names with its options. Written under a
// temporary name and renamed when complete.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tovra/io/audio_streams.h"
#include "tovra/io/video_convert.h"
#include "tovra/io/video_stream.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct AVFrame;

namespace tovra {

enum class EncodedKind { Ffv1Matroska, Ffv1Avi, H264Mp4 };

// The user's choice of encoder; empty fields keep the container's default (FFV1 with slices and
// slice checksums, or libx264 at preset medium and CRF 18).
struct EncoderSettings {
  std::string codec;   // --codec: any libavcodec video encoder the container takes
  std::string crf;     // --crf
  std::string preset;  // --preset
  std::vector<std::pair<std::string, std::string>> options;  // --codec-opt KEY=VALUE, in order
  int threads = 0;                                           // --threads; 0 lets the encoder pick
  bool Given() const {
    return !codec.empty() || !crf.empty() || !preset.empty() || !options.empty() || threads != 0;
  }
};

// Settings the encoder refuses (unknown encoder or option, bad value): the user's mistake.
class EncoderSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EncoderSink : public VideoSink {
 public:
  // Throws EncoderSettingsError for settings the encoder refuses (before the file is created),
  // OutputError when the encoder or the file cannot be set up. `sound` (planned for this
  // container) is written beside the picture, in step with it.
  EncoderSink(const std::string& path, EncodedKind kind, const StreamInfo& info,
              const EncoderSettings& settings = {}, std::unique_ptr<AudioStreams> sound = nullptr);
  ~EncoderSink() override;
  void Write(const Frame& frame) override;
  void Finish() override;
  std::string Kind() const override;

 private:
  void Drain();
  void Release();
  int64_t WrittenMicroseconds() const;  // the picture's time so far

  std::string path_;
  std::string temporaryPath_;
  std::string kindText_;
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
  std::unique_ptr<AudioStreams> sound_;
};

}  // namespace tovra
