/*
 * Turns the packets of one sound stream into packets of another codec. Send decodes a packet, and
 * each decoded frame goes through the caller's Placer, which gives its output time or drops it.
 * Keep fills gaps with silence, Convert brings the samples into queue_ in the encoder's format,
 * and EncodeQueued cuts the queue into encoder frames, whose packets go to the caller's Writer.
 * Output time is counted in samples by nextPts_, from zero and without holes. Finish empties
 * decoder, converter, queue and encoder in that order and must come after the last Send.
 */
#include "tovra/io/audio_transcoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "tovra/io/video_decoder.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

// A channel layout an encoder can be opened with: the input's when it names its channels, else
// the usual one for that many channels.
AVChannelLayout LayoutFor(const AVChannelLayout& input) {
  AVChannelLayout layout{};
  if (input.order == AV_CHANNEL_ORDER_NATIVE) {
    av_channel_layout_copy(&layout, &input);
  } else {
    av_channel_layout_default(&layout, std::max(1, input.nb_channels));
  }
  return layout;
}

// The input's rate when the encoder takes it, else the nearest it takes.
int RateFor(const AVCodec* encoder, int rate) {
  if (!encoder->supported_samplerates) return rate;
  // With 48000, 44100 and 32000 on the list, 46000 gives 44100 (1900 off against 2000); on a tie
  // the earlier entry stays. A zero ends the list.
  int best = encoder->supported_samplerates[0];
  for (const int* taken = encoder->supported_samplerates; *taken; ++taken) {
    if (*taken == rate) return rate;
    if (std::abs(*taken - rate) < std::abs(best - rate)) best = *taken;
  }
  return best;
}

// FLAC keeps 16-bit sound in 16 bits and anything finer in 24; others take their first format.
AVSampleFormat SampleFormatFor(const AVCodec* encoder, const AVCodecParameters* input) {
  if (!encoder->sample_fmts) return AV_SAMPLE_FMT_S16;
  const auto takes = [&](AVSampleFormat format) {
    for (const AVSampleFormat* taken = encoder->sample_fmts; *taken != AV_SAMPLE_FMT_NONE; ++taken)
      if (*taken == format) return true;
    return false;
  };
  const auto inputFormat = static_cast<AVSampleFormat>(input->format);
  // Samples of 24 bits travel in 32-bit storage, so the stream's own bit count goes first; without
  // it the storage size decides, 4-byte floats counting as 32 and an unknown format as 16.
  const int bits =
      input->bits_per_raw_sample > 0
          ? input->bits_per_raw_sample
          : (inputFormat == AV_SAMPLE_FMT_NONE ? 16 : av_get_bytes_per_sample(inputFormat) * 8);
  if (bits > 16 && takes(AV_SAMPLE_FMT_S32)) return AV_SAMPLE_FMT_S32;
  if (takes(AV_SAMPLE_FMT_S16)) return AV_SAMPLE_FMT_S16;
  return encoder->sample_fmts[0];
}

}  // namespace

AudioTranscoder::AudioTranscoder(const AVStream* input, const AVCodec* encoder, bool globalHeader)
    : name_("sound stream " + std::to_string(input->index)), input_(input) {
  const AVCodecParameters* parameters = input->codecpar;
  // The destructor does not run when the constructor throws, so each failure frees what was made
  // so far.
  auto fail = [&](const std::string& why, int error) {
    Release();
    throw OutputError(name_ + " (" + avcodec_get_name(parameters->codec_id) + "): " + why +
                      (error < 0 ? ": " + AvErrorText(error) : std::string()));
  };
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder) fail("no decoder for it", 0);
  decoder_ = avcodec_alloc_context3(decoder);
  encoder_ = avcodec_alloc_context3(encoder);
  decoded_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!decoder_ || !encoder_ || !decoded_ || !packet_) fail("out of memory", 0);
  int result = avcodec_parameters_to_context(decoder_, parameters);
  if (result < 0) fail("cannot set up its decoder", result);
  // Without it the decoder cannot relate packet times to samples, as it must when it trims a
  // codec's leading samples.
  decoder_->pkt_timebase = input->time_base;
  result = avcodec_open2(decoder_, decoder, nullptr);
  if (result < 0) fail("cannot open its decoder", result);
  if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
    fail("no sample rate or channels", 0);

  AVChannelLayout layout = LayoutFor(parameters->ch_layout);
  av_channel_layout_copy(&encoder_->ch_layout, &layout);
  av_channel_layout_uninit(&layout);
  encoder_->sample_rate = RateFor(encoder, parameters->sample_rate);
  encoder_->sample_fmt = SampleFormatFor(encoder, parameters);
  // One tick is one sample, so the pts values are plain sample counts.
  encoder_->time_base = AVRational{1, encoder_->sample_rate};
  // 96 kbit/s for each channel: stereo gets 192000, and six channels would get 576000 but stop at
  // 512000.
  if (encoder->id == AV_CODEC_ID_AAC)
    encoder_->bit_rate = std::min<int64_t>(96000LL * encoder_->ch_layout.nb_channels, 512000);
  if (encoder->id == AV_CODEC_ID_FLAC && encoder_->sample_fmt == AV_SAMPLE_FMT_S32)
    encoder_->bits_per_raw_sample = 24;
  // Has to be set before avcodec_open2, which is when the encoder makes its headers.
  if (globalHeader) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(encoder_, encoder, nullptr);
  if (result < 0) fail(std::string("cannot open the ") + encoder->name + " encoder", result);
  queue_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, 4096);
  if (!queue_) fail("out of memory", 0);
}

AudioTranscoder::~AudioTranscoder() { Release(); }

// Also runs on a half-built object from the constructor, so it must cope with members that are
// still null; it leaves them null, and a second call does no harm.
void AudioTranscoder::Release() {
  if (queue_) av_audio_fifo_free(queue_);
  queue_ = nullptr;
  swr_free(&resampler_);
  av_frame_free(&decoded_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avcodec_free_context(&encoder_);
}

void AudioTranscoder::Describe(AVStream* output) const {
  avcodec_parameters_from_context(output->codecpar, encoder_);
  output->time_base = encoder_->time_base;
}

int AudioTranscoder::sampleRate() const { return encoder_->sample_rate; }

void AudioTranscoder::Send(const AVPacket* packet, const Placer& place, const Writer& write) {
  const int result = avcodec_send_packet(decoder_, packet);
  // A damaged piece of sound is skipped, as players do; the rest goes on.
  if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR(EAGAIN))
    throw InputError(name_ + ": cannot decode: " + AvErrorText(result));
  Decoded(place, write);
}

void AudioTranscoder::Decoded(const Placer& place, const Writer& write) {
  for (;;) {
    const int result = avcodec_receive_frame(decoder_, decoded_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result == AVERROR_INVALIDDATA) continue;
    if (result < 0) throw InputError(name_ + ": cannot decode: " + AvErrorText(result));
    const int64_t stamp = decoded_->best_effort_timestamp;
    const int rate = decoded_->sample_rate > 0 ? decoded_->sample_rate : decoder_->sample_rate;
    const int64_t duration =
        av_rescale_q(decoded_->nb_samples, AVRational{1, std::max(1, rate)}, kMicroseconds);
    // Pieces without a time follow the one before.
    const int64_t start = stamp != AV_NOPTS_VALUE
                              ? av_rescale_q(stamp, input_->time_base, kMicroseconds)
                              : lastSourceEnd_;
    // Moves on for dropped pieces too, so that a piece without a time after a cut does not land
    // too early.
    lastSourceEnd_ = start + duration;
    if (const std::optional<int64_t> at = place(start, duration)) Keep(decoded_, *at, write);
    av_frame_unref(decoded_);
  }
}

void AudioTranscoder::Keep(const AVFrame* frame, int64_t at, const Writer& write) {
  // The sound starts with the picture and runs without holes: where the kept pieces begin later
  // (a first piece that started before the picture, a gap in the source), silence fills in, so
  // containers that only count samples (AVI) stay in step too.
  if (!nextPts_) nextPts_ = 0;
  const int64_t wanted = av_rescale_q(at, kMicroseconds, encoder_->time_base);
  // queued is the output place of the next sample to be added. At 48000 Hz a piece due at 1 s
  // wants sample 48000; with nextPts_ at 46080 and 500 samples waiting, queued is 46580 and 1420
  // samples of silence go in. Gaps of up to 10 ms (480 samples) are closed up instead, and a piece
  // that comes early is simply appended.
  const int64_t queued = *nextPts_ + av_audio_fifo_size(queue_);
  if (wanted - queued > encoder_->sample_rate / 100) QueueSilence(wanted - queued);
  // Set up from the first kept frame, whose real format may differ from what the file declared.
  // Later frames must have the same format, rate and layout, or swr_convert_frame reports an error
  // and Convert throws.
  if (!resampler_) {
    AVChannelLayout layout = LayoutFor(frame->ch_layout);
    const int result = swr_alloc_set_opts2(
        &resampler_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate, &layout,
        static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (result < 0 || swr_init(resampler_) < 0)
      throw OutputError(name_ + ": cannot convert its samples for the encoder");
  }
  Convert(frame);
  EncodeQueued(false, write);
}

void AudioTranscoder::Convert(const AVFrame* frame) {
  AVFrame* converted = av_frame_alloc();
  if (!converted) throw OutputError(name_ + ": out of memory");
  converted->format = encoder_->sample_fmt;
  converted->sample_rate = encoder_->sample_rate;
  av_channel_layout_copy(&converted->ch_layout, &encoder_->ch_layout);
  AVFrame* source = nullptr;
  if (frame) {
    // The converter reads the frame's layout; give it one that names its channels.
    source = av_frame_clone(frame);
    if (source && source->ch_layout.order != AV_CHANNEL_ORDER_NATIVE) {
      AVChannelLayout layout = LayoutFor(source->ch_layout);
      av_channel_layout_uninit(&source->ch_layout);
      // The clone takes over the layout, so it is not uninited here; the decoder's frame keeps its
      // own.
      source->ch_layout = layout;
    }
  }
  // A clone that failed must not reach the converter as null, which would mean a flush.
  int result =
      (frame && !source) ? AVERROR(ENOMEM) : swr_convert_frame(resampler_, converted, source);
  if (result >= 0 && converted->nb_samples > 0)
    result = av_audio_fifo_write(queue_, reinterpret_cast<void**>(converted->data),
                                 converted->nb_samples);
  av_frame_free(&source);
  av_frame_free(&converted);
  if (result < 0) throw OutputError(name_ + ": cannot convert its samples: " + AvErrorText(result));
}

void AudioTranscoder::QueueSilence(int64_t samples) {
  constexpr int kBlock = 4096;
  uint8_t** silence = nullptr;
  const int channels = encoder_->ch_layout.nb_channels;
  int result = av_samples_alloc_array_and_samples(&silence, nullptr, channels, kBlock,
                                                  encoder_->sample_fmt, 0);
  if (result >= 0) {
    av_samples_set_silence(silence, 0, kBlock, channels, encoder_->sample_fmt);
    while (samples > 0 && result >= 0) {
      const int now = static_cast<int>(std::min<int64_t>(samples, kBlock));
      result = av_audio_fifo_write(queue_, reinterpret_cast<void**>(silence), now);
      samples -= now;
    }
  }
  // One buffer holds all channels and hangs on the first entry; the array of pointers is a second
  // allocation.
  if (silence) av_freep(&silence[0]);
  av_freep(&silence);
  if (result < 0) throw OutputError(name_ + ": out of memory");
}

void AudioTranscoder::EncodeQueued(bool all, const Writer& write) {
  // Encoders that take any length, such as PCM, report 0. With 1024 and 2500 samples waiting, two
  // chunks go out and 452 samples stay; with all set they go as a short last chunk, which many
  // encoders accept only at the end.
  const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
  while (av_audio_fifo_size(queue_) >= frameSize || (all && av_audio_fifo_size(queue_) > 0)) {
    const int samples = std::min(frameSize, av_audio_fifo_size(queue_));
    AVFrame* chunk = av_frame_alloc();
    if (!chunk) throw OutputError(name_ + ": out of memory");
    chunk->nb_samples = samples;
    chunk->format = encoder_->sample_fmt;
    chunk->sample_rate = encoder_->sample_rate;
    av_channel_layout_copy(&chunk->ch_layout, &encoder_->ch_layout);
    int result = av_frame_get_buffer(chunk, 0);
    if (result >= 0)
      result = av_audio_fifo_read(queue_, reinterpret_cast<void**>(chunk->data), samples);
    if (result < 0) {
      av_frame_free(&chunk);
      throw OutputError(name_ + ": out of memory");
    }
    chunk->pts = *nextPts_;
    *nextPts_ += samples;
    try {
      Encode(chunk, write);
    } catch (...) {
      av_frame_free(&chunk);
      throw;
    }
    av_frame_free(&chunk);
  }
}

void AudioTranscoder::Encode(AVFrame* frame, const Writer& write) {
  // A null frame starts the drain: the encoder then gives out what it has left until it answers
  // AVERROR_EOF.
  int result = avcodec_send_frame(encoder_, frame);
  if (result < 0 && result != AVERROR_EOF)
    throw OutputError(name_ + ": cannot encode: " + AvErrorText(result));
  for (;;) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) throw OutputError(name_ + ": cannot encode: " + AvErrorText(result));
    write(packet_);
    av_packet_unref(packet_);
  }
}

void AudioTranscoder::Finish(const Placer& place, const Writer& write) {
  if (drained_) return;
  drained_ = true;
  avcodec_send_packet(decoder_, nullptr);
  Decoded(place, write);
  // No converter means no piece was kept: nextPts_ is empty then and the queue has nothing in it.
  if (resampler_) {
    Convert(nullptr);
    EncodeQueued(true, write);
  }
  Encode(nullptr, write);
}

}  // namespace tovra
