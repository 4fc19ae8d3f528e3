/*
 * Carries sound and subtitle packets from an input file into the muxer of the filtered picture.
 * PlanFor settles whether each track is copied, encoded or left out, AddTo turns that into output
 * streams, and then WriteUntil and Finish drive the work. ReadOne fills the queue read_, Release
 * takes packets off it by source time, and Process either moves their times or hands them to the
 * track's AudioTranscoder; both ways end in Write. Three clocks meet here: file time, source time
 * (file time less origin_) and output time, which timeline_ gives.
 */
#include "tovra/io/audio_streams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "tovra/io/audio_transcoder.h"
#include "tovra/io/video_decoder.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};
// How far past the picture's end packets are still read: streams in a file run a little apart.
constexpr int64_t kReadPastEnd = 2000000;
// Sound that starts this much after the picture in an AVI output is not copied.
constexpr int64_t kLateInAvi = 20000;

// The encoder of sound a container cannot carry as it is, and its word in notes.
std::pair<const char*, const char*> FallbackFor(const std::string& container) {
  if (container == "mp4") return {"aac", "AAC"};
  if (container == "avi") return {"pcm_s16le", "16-bit PCM"};
  return {"flac", "FLAC (lossless)"};
}

const char* Extension(const std::string& container) {
  // The pointer may lead into the caller's string, so it must be used while that string lives.
  return container == "matroska" ? "mkv" : container.c_str();
}

}  // namespace

// One stream that may go along. The input and the muxer own in and out; out stays null for a track
// left out, and ReadOne goes by that. The transcoder exists only from AddTo on, and only for
// Action::Encode.
struct AudioStreams::Track {
  enum class Action { Copy, Encode, Leave };
  AVStream* in = nullptr;
  AVStream* out = nullptr;
  bool subtitle = false;
  Action action = Action::Copy;
  const AVCodec* encoder = nullptr;
  std::unique_ptr<AudioTranscoder> transcoder;
};

AudioStreams::AudioStreams(const std::string& path, std::vector<TimeRange> ranges, bool withSound)
    : path_(path), timeline_(std::move(ranges)) {
  int result = avformat_open_input(&input_, path.c_str(), nullptr, nullptr);
  if (result < 0) throw InputError(path + ": " + AvErrorText(result));
  result = avformat_find_stream_info(input_, nullptr);
  if (result < 0) {
    // A constructor that throws gets no destructor call, so the input is closed by hand here; a
    // failed avformat_open_input has already freed its own context.
    avformat_close_input(&input_);
    throw InputError(path + ": cannot read stream information: " + AvErrorText(result));
  }
  // Source time zero is the first video frame. A video stream without a start time leaves origin_
  // at 0; only a file with no video falls back to its own start.
  const int video = av_find_best_stream(input_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video >= 0 && input_->streams[video]->start_time != AV_NOPTS_VALUE) {
    const AVStream* stream = input_->streams[video];
    origin_ = av_rescale_q(stream->start_time, stream->time_base, kMicroseconds);
  } else if (video < 0 && input_->start_time != AV_NOPTS_VALUE) {
    origin_ = input_->start_time;  // already in microseconds
  }
  byStream_.assign(input_->nb_streams, nullptr);
  for (unsigned i = 0; i < input_->nb_streams; ++i) {
    AVStream* stream = input_->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (!(type == AVMEDIA_TYPE_AUDIO && withSound) && type != AVMEDIA_TYPE_SUBTITLE) {
      stream->discard = AVDISCARD_ALL;  // the picture is read elsewhere
      continue;
    }
    auto track = std::make_unique<Track>();
    track->in = stream;
    track->subtitle = type == AVMEDIA_TYPE_SUBTITLE;
    byStream_[i] = track.get();
    tracks_.push_back(std::move(track));
  }
}

AudioStreams::~AudioStreams() {
  for (AVPacket* packet : read_) av_packet_free(&packet);
  // The tracks and their transcoders point at streams that input_ owns, so they go before it is
  // closed.
  tracks_.clear();
  avformat_close_input(&input_);
}

int64_t AudioStreams::Late(const AVStream& stream) const {
  if (stream.start_time == AV_NOPTS_VALUE) return 0;
  // With the picture at 5.000 s in the file, sound at 5.120 s and a timeline start of 0, this
  // gives 120000; it is negative for sound that starts before the picture.
  return av_rescale_q(stream.start_time, stream.time_base, kMicroseconds) - origin_ -
         timeline_.Start();
}

std::vector<std::string> AudioStreams::PlanFor(const std::string& container) {
  std::vector<std::string> notes;
  const AVOutputFormat* format = av_guess_format(container.c_str(), nullptr, nullptr);
  const bool matroska = container == "matroska";
  // Matroska carries any codec, some only through its compatibility mappings.
  const int compliance = matroska ? FF_COMPLIANCE_UNOFFICIAL : FF_COMPLIANCE_NORMAL;
  const auto [fallback, fallbackWord] = FallbackFor(container);
  for (const std::unique_ptr<Track>& track : tracks_) {
    const AVCodecID id = track->in->codecpar->codec_id;
    const std::string what = std::string(track->subtitle ? "subtitle" : "sound") + " stream " +
                             std::to_string(track->in->index) + " (" + avcodec_get_name(id) + ")";
    // avformat_query_codec can also answer with a negative number for "not known"; only a plain 1
    // counts as yes, so such codecs are encoded again or left out.
    const bool takes =
        format && id != AV_CODEC_ID_NONE && avformat_query_codec(format, id, compliance) == 1;
    if (track->subtitle) {
      track->action = matroska && takes ? Track::Action::Copy : Track::Action::Leave;
      if (track->action == Track::Action::Leave)
        notes.push_back(
            what + " left out: " +
            (matroska ? "Matroska cannot carry it" : "only .mkv outputs carry subtitles"));
      continue;
    }
    // A stream the demuxer found but never saw a packet of cannot be described to a muxer.
    if (track->in->codecpar->sample_rate <= 0 || track->in->codecpar->ch_layout.nb_channels <= 0) {
      track->action = Track::Action::Leave;
      notes.push_back(what + " left out: its sample rate or channels are not known");
      continue;
    }
    // AVI only counts samples: sound copied there plays from the picture's start, so sound
    // that starts later is encoded again with silence in front.
    const int64_t late = Late(*track->in);
    const bool startsLate = container == "avi" && late > kLateInAvi;
    if (takes && !startsLate) {
      track->action = Track::Action::Copy;
      continue;
    }
    track->encoder = avcodec_find_encoder_by_name(fallback);
    // Both ends are needed: the FFmpeg build may lack the encoder, and the input's codec may have
    // no decoder. The encoder can stay set on a track left out, which is why Kind looks at the
    // action first.
    if (!track->encoder || !avcodec_find_decoder(id)) {
      track->action = Track::Action::Leave;
      notes.push_back(what + " left out: ." + Extension(container) + " files cannot carry it");
      continue;
    }
    track->action = Track::Action::Encode;
    char lateText[32];
    std::snprintf(lateText, sizeof lateText, "%.3f", late / 1e6);
    notes.push_back(what + ": ." + Extension(container) +
                    (takes ? std::string(" files cannot say that it starts ") + lateText +
                                 " s after the picture; "
                           : std::string(" files cannot carry it as it is; ")) +
                    "encoding it as " + fallbackWord);
  }
  return notes;
}

std::string AudioStreams::Kind() const {
  std::string kind;
  for (const std::unique_ptr<Track>& track : tracks_) {
    if (track->action == Track::Action::Leave) continue;
    kind += std::string(" + ") + (track->encoder ? track->encoder->name
                                                 : avcodec_get_name(track->in->codecpar->codec_id));
  }
  return kind;
}

void AudioStreams::AddTo(AVFormatContext* muxer) {
  muxer_ = muxer;
  const bool globalHeader = (muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  for (const std::unique_ptr<Track>& track : tracks_) {
    if (track->action == Track::Action::Leave) continue;
    track->out = avformat_new_stream(muxer, nullptr);
    if (!track->out) throw OutputError("out of memory");
    if (track->action == Track::Action::Copy) {
      const int result = avcodec_parameters_copy(track->out->codecpar, track->in->codecpar);
      if (result < 0) throw OutputError("cannot copy a stream: " + AvErrorText(result));
      track->out->codecpar->codec_tag = 0;  // the tag belongs to the input's container
      // Only a wish: the muxer may pick another time base when it writes its header, so Process
      // and Finish rescale to out->time_base as it stands at each write.
      track->out->time_base = track->in->time_base;
    } else {
      track->transcoder =
          std::make_unique<AudioTranscoder>(track->in, track->encoder, globalHeader);
      track->transcoder->Describe(track->out);
    }
    track->out->disposition = track->in->disposition;
    av_dict_copy(&track->out->metadata, track->in->metadata, 0);
  }
}

int64_t AudioStreams::SourceTime(const AVPacket* packet) const {
  const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  const AVStream* stream = input_->streams[packet->stream_index];
  return av_rescale_q(stamp, stream->time_base, kMicroseconds) - origin_;
}

bool AudioStreams::ReadOne() {
  if (ended_) return false;
  AVPacket* packet = av_packet_alloc();
  if (!packet) throw InputError("out of memory");
  const int result = av_read_frame(input_, packet);
  if (result < 0) {
    av_packet_free(&packet);
    // Set for errors as well as for the end, so a later call returns false and does not read on.
    ended_ = true;
    if (result == AVERROR_EOF) return false;
    throw InputError(path_ + ": cannot read its sound: " + AvErrorText(result));
  }
  const Track* track = packet->stream_index < static_cast<int>(byStream_.size())
                           ? byStream_[packet->stream_index]
                           : nullptr;
  // Packets without any time cannot be placed.
  if (!track || !track->out || (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE)) {
    av_packet_free(&packet);
    // True although nothing was queued: it means the file may have more, and the loops that call
    // this must go on.
    return true;
  }
  // The newest time over all carried streams, so one stream that runs ahead can end the reading;
  // packets of the others are then picked up by later calls.
  lastRead_ = std::max(lastRead_, SourceTime(packet));
  read_.push_back(packet);
  return true;
}

void AudioStreams::Release(int64_t before) {
  while (!read_.empty() && SourceTime(read_.front()) < before) {
    AVPacket* packet = read_.front();
    // Off the queue before Process can throw, or the destructor would free the packet a second
    // time.
    read_.pop_front();
    try {
      Process(packet);
    } catch (...) {
      av_packet_free(&packet);
      throw;
    }
    av_packet_free(&packet);
  }
}

void AudioStreams::Process(AVPacket* packet) {
  Track& track = *byStream_[packet->stream_index];
  const AVRational base = track.in->time_base;
  if (track.action == Track::Action::Encode) {
    const auto place = [&](int64_t start, int64_t duration) {
      return timeline_.Place(start - origin_, duration);
    };
    const auto write = [&](AVPacket* encoded) {
      av_packet_rescale_ts(encoded, AVRational{1, track.transcoder->sampleRate()},
                           track.out->time_base);
      Write(track, encoded);
    };
    track.transcoder->Send(packet, place, write);
    return;
  }
  const int64_t start = SourceTime(packet);
  const int64_t duration = av_rescale_q(packet->duration, base, kMicroseconds);
  // A subtitle shows from its start; it is kept when it starts inside the picture.
  const std::optional<int64_t> at = timeline_.Place(start, track.subtitle ? 0 : duration);
  if (!at) return;
  // The shift is in file time: with origin_ 1 s, start 5 s, *at 2 s and a base of 1/1000 it is
  // 4000 ticks, so a pts of 6000 becomes 2000. Both stamps move by the same amount, which keeps
  // the distance between pts and dts.
  const int64_t shift = av_rescale_q(start - *at + origin_, kMicroseconds, base);
  if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
  av_packet_rescale_ts(packet, base, track.out->time_base);
  Write(track, packet);
}

void AudioStreams::Write(Track& track, AVPacket* packet) {
  packet->stream_index = track.out->index;
  packet->pos = -1;
  const int result = av_interleaved_write_frame(muxer_, packet);
  if (result < 0) throw OutputError("cannot write the sound: " + AvErrorText(result));
}

void AudioStreams::WriteUntil(int64_t until) {
  if (!muxer_) return;
  const int64_t source = timeline_.SourceAt(until);
  while (lastRead_ < source && ReadOne()) {
  }
  Release(source);
}

void AudioStreams::Finish(int64_t end) {
  if (!muxer_) return;
  // Cut first, so the Place calls made while the queue is emptied know where the picture ends.
  timeline_.CutAt(end);
  const int64_t source = timeline_.SourceAt(end);
  // Two seconds are added for streams that lag in the file (source 10 s reads on to 12 s), but
  // never beyond kOpenEnd, so the sum cannot overflow.
  const int64_t limit = source > kOpenEnd - kReadPastEnd ? kOpenEnd : source + kReadPastEnd;
  while (lastRead_ < limit && ReadOne()) {
  }
  Release(kOpenEnd);
  for (const std::unique_ptr<Track>& track : tracks_) {
    if (!track->transcoder) continue;
    const auto place = [&](int64_t start, int64_t duration) {
      return timeline_.Place(start - origin_, duration);
    };
    Track& current = *track;
    const auto write = [&](AVPacket* encoded) {
      av_packet_rescale_ts(encoded, AVRational{1, current.transcoder->sampleRate()},
                           current.out->time_base);
      Write(current, encoded);
    };
    track->transcoder->Finish(place, write);
  }
}

}  // namespace tovra
