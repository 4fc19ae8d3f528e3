/*
 * Opens a video through libavformat and libavcodec and hands out its frames one at a time in the
 * chosen chain format. The constructor probes the file and fills info_, against which later frames
 * are checked. Next alternates between taking frames from the decoder and feeding it packets, then
 * drains it at the end of the input; SeekBefore resets that state and makes Next wait for a key
 * frame. Errors logged by the demuxer are collected on the side, because damage may show up there
 * while the read just reports the end.
 */
#include "tovra/io/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace tovra {

// The first error FFmpeg logs about one context (the demuxer of a DecoderSource), kept for
// tovra's own messages. FFmpeg logs through one callback for the whole process: this one notes
// those errors and hands every message on to FFmpeg's printer, which follows av_log_set_level.
class DemuxerLog {
 public:
  explicit DemuxerLog(const void* context) : context_(context) {
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(&DemuxerLog::Callback); });
    std::lock_guard lock(mutex_);
    watches_.push_back(this);
  }
  // The callback walks raw pointers, so this object has to leave the list, under the lock, before
  // it goes away.
  ~DemuxerLog() {
    std::lock_guard lock(mutex_);
    std::erase(watches_, this);
  }
  DemuxerLog(const DemuxerLog&) = delete;
  DemuxerLog& operator=(const DemuxerLog&) = delete;

  // The first error logged since the last Take, or "" (and forgets it).
  std::string Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(first_, {});
  }

 private:
  static void Callback(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow less severe as they rise, so this takes errors and anything worse.
    if (context != nullptr && level <= AV_LOG_ERROR) {
      std::lock_guard lock(mutex_);
      for (DemuxerLog* watch : watches_) {
        // Only the first message is kept until Take clears it; later ones are often just
        // consequences.
        if (watch->context_ != context || !watch->first_.empty()) continue;
        char text[256] = {};
        va_list copy;
        // Formatting uses up an argument list, and the default callback below still needs the
        // original.
        va_copy(copy, arguments);
        std::vsnprintf(text, sizeof text, format, copy);
        va_end(copy);
        std::string line = text;
        // Trailing line feeds, spaces and full stops go, so the text can sit inside a longer
        // message.
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '.'))
          line.pop_back();
        watch->first_ = line;
      }
    }
    av_log_default_callback(context, level, format, arguments);
  }

  static inline std::mutex mutex_;
  static inline std::vector<DemuxerLog*> watches_;
  const void* context_;
  std::string first_;
};

namespace {

// ": <what the demuxer logged>", or nothing.
std::string Detail(DemuxerLog& log) {
  const std::string logged = log.Take();
  return logged.empty() ? std::string() : ": " + logged;
}

Rational ReduceRate(AVRational rate) {
  // An unknown rate is taken as 25 frames per second.
  if (rate.num <= 0 || rate.den <= 0) return {25, 1};
  int num = 0, den = 0;
  // The limit keeps both parts within 32 bits for the casts below; 50000/2000 comes out as 25/1.
  av_reduce(&num, &den, rate.num, rate.den, std::numeric_limits<int32_t>::max());
  return {static_cast<uint32_t>(num), static_cast<uint32_t>(den)};
}

char InterlaceOf(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return 'p';
    case AV_FIELD_TT:
    case AV_FIELD_TB:
      return 't';
    case AV_FIELD_BB:
    case AV_FIELD_BT:
      return 'b';
    default:
      return 'p';
  }
}

// The frames a stream's (or else the file's) duration holds at `rate`; -1 when unknown.
int64_t FramesInDuration(const AVFormatContext* format, const AVStream* stream, Rational rate) {
  double seconds = -1;
  // The stream's own duration comes first, since the file's may be that of a longer sound track.
  if (stream->duration > 0 && stream->time_base.den > 0)
    seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  else if (format->duration > 0)
    seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
  // Written as a negation so that the -1 for "unknown" and a NaN both end here. Otherwise 10
  // seconds at 30000/1001 give 299.7, rounded to 300.
  if (!(seconds > 0) || rate.den == 0) return -1;
  return std::llround(seconds * rate.num / rate.den);
}

}  // namespace

std::string AvErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

DecoderSource::DecoderSource(const std::string& path, std::optional<int32_t> format,
                             FrameSpacing spacing, int threads)
    : path_(path), spacing_(spacing) {
  // Frees by hand, because the destructor does not run when a constructor throws. It always
  // throws, so the code after a call can count on the check having passed.
  auto fail = [&](const std::string& why) {
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    throw InputError(path + ": " + why + (log_ ? Detail(*log_) : std::string()));
  };
  // Allocated here rather than by avformat_open_input, so that the log can watch this address
  // while the file is being opened.
  format_ = avformat_alloc_context();
  if (!format_) fail("out of memory");
  log_ = std::make_unique<DemuxerLog>(format_);
  int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    format_ = nullptr;  // freed by avformat_open_input
    fail(AvErrorText(result));
  }
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) fail("cannot read stream information: " + AvErrorText(result));
  const AVCodec* decoder = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream_ < 0)
    fail(stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video" : "no video stream");
  AVStream* stream = format_->streams[stream_];
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_) fail("out of memory");
  avcodec_parameters_to_context(codec_, stream->codecpar);
  codec_->thread_count = threads;  // 0: as many as the machine has
  result = avcodec_open2(codec_, decoder, nullptr);
  if (result < 0)
    fail("cannot open the " + std::string(decoder->name) + " decoder: " + AvErrorText(result));
  if (codec_->width <= 0 || codec_->height <= 0) fail("the video has no frame size");
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!packet_ || !frame_) fail("out of memory");

  native_ = codec_->pix_fmt;
  timeBase_ = {static_cast<uint32_t>(std::max(stream->time_base.num, 1)),
               static_cast<uint32_t>(std::max(stream->time_base.den, 1))};
  info_.width = codec_->width;
  info_.height = codec_->height;
  info_.format = format ? *format : NearestChainFormat(native_);
  info_.rate = ReduceRate(av_guess_frame_rate(format_, stream, nullptr));
  // Zero means the container does not state a count; the duration then gives an estimate, kept
  // apart from the exact number.
  info_.frameCount = stream->nb_frames > 0 ? stream->nb_frames : -1;
  if (info_.frameCount < 0) info_.estimatedFrames = FramesInDuration(format_, stream, info_.rate);
  info_.interlace = InterlaceOf(codec_->field_order);
  // DV is always interlaced, bottom field first, though its files rarely say so.
  if (codec_->field_order == AV_FIELD_UNKNOWN && codec_->codec_id == AV_CODEC_ID_DVVIDEO)
    info_.interlace = 'b';
  // Deliver falls back on these for frames that carry no colour information of their own.
  info_.colorSpace = codec_->colorspace;
  info_.colorRange = codec_->color_range;
  // What the demuxer said while probing the file does not count against its frames.
  log_->Take();
  const char* pixelName = av_get_pix_fmt_name(native_);
  info_.origin = std::string(decoder->name) + " " + std::to_string(info_.width) + "x" +
                 std::to_string(info_.height) + " " + (pixelName ? pixelName : "?");
}

DecoderSource::~DecoderSource() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

// True leaves a frame in frame_. False has two meanings, told apart by finished_: the decoder
// wants another packet, or it has given its last frame.
bool DecoderSource::ReceiveFrame() {
  const int result = avcodec_receive_frame(codec_, frame_);
  if (result == 0) return true;
  if (result == AVERROR(EAGAIN)) return false;
  if (result == AVERROR_EOF) {
    finished_ = true;
    return false;
  }
  throw InputError(path_ + ": cannot decode frame " + std::to_string(decoded_) + ": " +
                   AvErrorText(result) + Detail(*log_));
}

Frame DecoderSource::Deliver() {
  // info_ announced one size for the whole stream, and the conversion does not scale, so a change
  // cannot be passed on.
  if (frame_->width != info_.width || frame_->height != info_.height)
    throw InputError(path_ + ": the frame size changes at frame " + std::to_string(decoded_) +
                     " (" + std::to_string(frame_->width) + "x" + std::to_string(frame_->height) +
                     "); tovra needs one size throughout");
  Frame frame = MakeFrame(spacing_);
  // Matrix and range are chosen separately: what the frame says wins, the stream's value fills the
  // gap.
  const ColorInfo color{
      frame_->colorspace != AVCOL_SPC_UNSPECIFIED ? frame_->colorspace : info_.colorSpace,
      frame_->color_range != AVCOL_RANGE_UNSPECIFIED ? frame_->color_range : info_.colorRange};
  converter_.Convert(AvPictureOf(*frame_), color, frame);
  // Read before the unref below, which resets the frame; the lowest int64 stands for "no
  // timestamp".
  lastTimestamp_ = frame_->best_effort_timestamp == AV_NOPTS_VALUE
                       ? std::numeric_limits<int64_t>::min()
                       : frame_->best_effort_timestamp;
  av_frame_unref(frame_);
  ++decoded_;
  return frame;
}

// Moves to a key frame at or before `timestamp`, in units of the stream's time base. If the seek
// fails, the reading state is left untouched. decoded_ is not reset, so after a seek the numbers
// in error messages count delivered frames, not positions in the file.
bool DecoderSource::SeekBefore(int64_t timestamp) {
  if (av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Drops frames and references from before the seek and lets a drained decoder take packets
  // again.
  avcodec_flush_buffers(codec_);
  draining_ = false;
  finished_ = false;
  waitingForKey_ = true;
  seekKeyTimestamp_ = std::numeric_limits<int64_t>::min();
  // Messages from before or during the seek must not be taken for damage at the end of the input.
  log_->Take();
  return true;
}

std::optional<Frame> DecoderSource::Next() {
  while (!finished_) {
    // Asked before any packet is read, because one packet can yield several frames and the decoder
    // may hold some back.
    if (ReceiveFrame()) return Deliver();
    if (finished_) break;
    if (draining_) {
      finished_ = true;  // a drained decoder that answers EAGAIN has nothing left
      break;
    }
    const int result = av_read_frame(format_, packet_);
    if (result == AVERROR_EOF) {
      // A demuxer that met a cut or damaged file says so in its log and then ends the input.
      const std::string damage = log_->Take();
      if (!damage.empty()) throw InputError(path_ + ": damaged or truncated input: " + damage);
      draining_ = true;
      // A null packet starts draining: frames held back for reordering come out on the following
      // passes.
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (result < 0)
      throw InputError(path_ + ": cannot read frame " + std::to_string(decoded_) + ": " +
                       AvErrorText(result) + Detail(*log_));
    // Packets before the first key frame depend on pictures the flushed decoder no longer has.
    if (packet_->stream_index == stream_ && waitingForKey_ && !(packet_->flags & AV_PKT_FLAG_KEY)) {
      av_packet_unref(packet_);
      continue;
    }
    if (packet_->stream_index == stream_) {
      if (waitingForKey_) {
        waitingForKey_ = false;
        // The presentation time of the key frame reached, or its decoding time when that is
        // missing.
        seekKeyTimestamp_ = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        if (seekKeyTimestamp_ == AV_NOPTS_VALUE)
          seekKeyTimestamp_ = std::numeric_limits<int64_t>::min();
      }
      const int sent = avcodec_send_packet(codec_, packet_);
      // The decoder holds its own reference to the data it accepted, so ours can go before the
      // result is checked.
      av_packet_unref(packet_);
      if (sent < 0 && sent != AVERROR(EAGAIN))
        throw InputError(path_ + ": damaged video near frame " + std::to_string(decoded_) + ": " +
                         AvErrorText(sent) + Detail(*log_));
    } else {
      // Packets of other streams, such as sound, are dropped, and packet_ must be blank before the
      // next read.
      av_packet_unref(packet_);
    }
  }
  return std::nullopt;
}

}  // namespace tovra
