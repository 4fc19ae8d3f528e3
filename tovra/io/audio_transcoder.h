// One sound stream decoded and encoded again, for a container that cannot carry it as it is:
// decoded frames are kept or left out by their source time, converted to what the encoder takes,
// and cut into the encoder's frame size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct AVCodec;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct AVFrame;
struct AVAudioFifo;
struct SwrContext;

namespace tovra {

class AudioTranscoder {
 public:
  // Microseconds of output time for a decoded piece at source time `start` lasting `duration`
  // (both microseconds, source times as the file has them), or nullopt to leave it out.
  using Placer = std::function<std::optional<int64_t>(int64_t start, int64_t duration)>;
  // An encoded packet, its times in the encoder's time base (1 / sample rate).
  using Writer = std::function<void(AVPacket* packet)>;

  // Opens a decoder for `input` and `encoder` for its sample rate and channels. Throws
  // OutputError when either cannot be opened.
  AudioTranscoder(const AVStream* input, const AVCodec* encoder, bool globalHeader);
  ~AudioTranscoder();
  AudioTranscoder(const AudioTranscoder&) = delete;
  AudioTranscoder& operator=(const AudioTranscoder&) = delete;

  // Describes the encoded stream on `output`.
  void Describe(AVStream* output) const;
  int sampleRate() const;

  // Decodes one packet of the input stream and encodes what is kept.
  void Send(const AVPacket* packet, const Placer& place, const Writer& write);
  // Drains the decoder, the converter and the encoder.
  void Finish(const Placer& place, const Writer& write);

 private:
  void Release();
  void Decoded(const Placer& place, const Writer& write);
  void Keep(const AVFrame* frame, int64_t at, const Writer& write);
  void Convert(const AVFrame* frame);  // into the queue; nullptr drains the converter
  void QueueSilence(int64_t samples);
  void EncodeQueued(bool all, const Writer& write);
  void Encode(AVFrame* frame, const Writer& write);

  std::string name_;
  const AVStream* input_;
  AVCodecContext* decoder_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* queue_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::optional<int64_t> nextPts_;  // in encoder samples
  int64_t lastSourceEnd_ = 0;       // source time (us) where the last decoded piece ended
  bool drained_ = false;
};

}  // namespace tovra
