/*
 * Lets a file be cut by frame number, using timestamps to find and to verify frames. IndexFrames
 * reads a file's packets without decoding them and reports whether the timestamps number the
 * frames without gaps or repeats, along with the timestamp of frame 0. StartAtFrame takes that
 * first timestamp, seeks a decoder to a key frame at or before the wanted frame and decodes
 * forward to it. Both sides rely on FrameNumberOf, so a file is judged by the same rounding that
 * later checks its delivered frames.
 */
#include "tovra/io/video_seek.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>
#include <vector>

namespace tovra {

namespace {

// Seeks that land after the frame wanted are tried again this many times, each from further
// back, before decoding from the start.
constexpr int kSeekRetries = 4;

// FFmpeg's rationals are signed, so both parts must fit in an int; RateOf reduces its result to
// that range.
AVRational Av(Rational value) { return {static_cast<int>(value.num), static_cast<int>(value.den)}; }

Rational RateOf(AVFormatContext* format, AVStream* stream) {
  const AVRational guess = av_guess_frame_rate(format, stream, nullptr);
  // An unknown rate comes back as the default 0/1, which IndexFrames recognises by its zero
  // numerator.
  if (guess.num <= 0 || guess.den <= 0) return {};
  int num = 0, den = 0;
  av_reduce(&num, &den, guess.num, guess.den, std::numeric_limits<int32_t>::max());
  return {static_cast<uint32_t>(num), static_cast<uint32_t>(den)};
}

class FormatContext {
 public:
  explicit FormatContext(const std::string& path) {
    const int result = avformat_open_input(&context_, path.c_str(), nullptr, nullptr);
    if (result < 0) throw InputError(path + ": " + AvErrorText(result));
    if (avformat_find_stream_info(context_, nullptr) < 0)
      throw InputError(path + ": cannot read stream information");
  }
  ~FormatContext() { avformat_close_input(&context_); }
  // A copy would own the same context and close it a second time.
  FormatContext(const FormatContext&) = delete;
  FormatContext& operator=(const FormatContext&) = delete;
  AVFormatContext* get() const { return context_; }

 private:
  AVFormatContext* context_ = nullptr;
};

// Delivers the frames of a decoder from a frame on, each checked against its number.
class SeekedSource final : public VideoSource {
 public:
  SeekedSource(std::unique_ptr<DecoderSource> decoder, int64_t frame, int64_t firstTimestamp)
      : decoder_(std::move(decoder)), next_(frame), first_(firstTimestamp) {
    // The info must be in place before Reach runs, as Reach uses its rate and origin. Seeking in
    // the constructor means that a frame that cannot be reached is reported on opening, not at the
    // first Next().
    info_ = decoder_->info();
    if (info_.frameCount >= 0) info_.frameCount = std::max<int64_t>(0, info_.frameCount - frame);
    pending_ = Reach(frame);
  }

  std::optional<Frame> Next() override {
    if (pending_) {
      std::optional<Frame> frame = std::move(pending_);
      // Moving out of an optional leaves it engaged; without the reset the next call would return
      // an emptied frame.
      pending_.reset();
      ++next_;
      return frame;
    }
    std::optional<Frame> frame = decoder_->Next();
    if (!frame) return std::nullopt;
    const int64_t number = NumberOfLast();
    // A missing or repeated frame would shift every later one, so the run stops with an error
    // instead of delivering frames under wrong numbers.
    if (number != next_)
      throw InputError(info_.origin + ": frame " + std::to_string(next_) +
                       " is not where its timestamp says (found frame " + std::to_string(number) +
                       "); the file cannot be cut by frame number");
    ++next_;
    return frame;
  }
  void UsePool(FramePool* pool) override {
    VideoSource::UsePool(pool);
    decoder_->UsePool(pool);
  }

 private:
  int64_t NumberOfLast() const {
    const int64_t timestamp = decoder_->lastTimestamp();
    if (timestamp == std::numeric_limits<int64_t>::min())
      throw InputError(info_.origin + ": a frame without a timestamp; the file cannot be cut");
    return FrameNumberOf(timestamp, first_, decoder_->timeBase(), info_.rate);
  }

  // Decodes forward from a key frame before `frame` until it; a seek that lands after it is
  // tried again from further back.
  std::optional<Frame> Reach(int64_t frame) {
    // Only this starting point moves back between attempts; the frame wanted stays the same.
    int64_t from = frame;
    for (int attempt = 0; attempt <= kSeekRetries; ++attempt) {
      // The last try starts at the beginning of the file.
      const int64_t timestamp = attempt == kSeekRetries
                                    ? std::numeric_limits<int64_t>::min()
                                    : TimestampOf(from, first_, decoder_->timeBase(), info_.rate);
      if (!decoder_->SeekBefore(timestamp))
        throw InputError(info_.origin + ": cannot seek to frame " + std::to_string(frame));
      for (;;) {
        std::optional<Frame> decoded = decoder_->Next();
        // A seek that lands past the last key frame before the end decodes nothing.
        if (!decoded && attempt < kSeekRetries) break;
        if (!decoded)
          throw InputError(info_.origin + ": the file ends before frame " + std::to_string(frame));
        const int64_t number = NumberOfLast();
        // Frames between the key frame and the target are decoded because later ones may depend on
        // them, and are then dropped.
        if (number < frame) continue;
        // Frames shown before the key frame may need pictures from before it.
        const int64_t key = decoder_->seekKeyTimestamp();
        // If the seek lands on key frame 50 and frame 48 is wanted, 48 may come out of the decoder
        // yet refer to pictures before the key frame. It is accepted only when the key frame's
        // number is at most 48. An unknown key timestamp also counts as a failure, until the last
        // attempt, which starts at the beginning of the file.
        const bool afterKey = key != std::numeric_limits<int64_t>::min() &&
                              FrameNumberOf(key, first_, decoder_->timeBase(), info_.rate) <= frame;
        if (number == frame && (afterKey || attempt == kSeekRetries)) return decoded;
        break;  // landed after the frame: further back
      }
      // Twice as far back each time, at least one second of frames.
      const int64_t second =
          std::max<int64_t>(1, info_.rate.den ? info_.rate.num / info_.rate.den : 25);
      // For frame 1000 at 25 frames per second the attempts aim at 1000, 975, 925 and 775, and the
      // last one at the beginning of the file. Each step is twice the distance already covered, so
      // the total distance triples from 25 to 75 to 225.
      from = std::max<int64_t>(0, from - std::max(second, (frame - from) * 2));
    }
    throw InputError(info_.origin + ": frame " + std::to_string(frame) +
                     " cannot be reached by seeking");
  }

  std::unique_ptr<DecoderSource> decoder_;
  int64_t next_;
  int64_t first_;
  std::optional<Frame> pending_;
};

}  // namespace

int64_t FrameNumberOf(int64_t timestamp, int64_t firstTimestamp, Rational timeBase, Rational rate) {
  // (timestamp - first) · timeBase · rate, to the nearest frame.
  const AVRational frameTime{static_cast<int>(rate.den), static_cast<int>(rate.num)};
  // With a time base of 1/1000 and a rate of 30000/1001, frame 1 is stamped 33: 33 · 0.02997 =
  // 0.989, which rounds to 1. Rounding to the nearest frame absorbs such coarse timestamps, where
  // rounding down would give 0.
  return av_rescale_q_rnd(timestamp - firstTimestamp, Av(timeBase), frameTime,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// The inverse of FrameNumberOf: at a time base of 1/1000 and 30000/1001 frames per second, frame 2
// falls at 66.73 and gives 67, which converts back to 2.
int64_t TimestampOf(int64_t frame, int64_t firstTimestamp, Rational timeBase, Rational rate) {
  const AVRational frameTime{static_cast<int>(rate.den), static_cast<int>(rate.num)};
  return firstTimestamp + av_rescale_q_rnd(frame, frameTime, Av(timeBase), AV_ROUND_NEAR_INF);
}

// An unsuitable file is not an error: the index comes back with the reason in why. Exceptions are
// kept for files that cannot be opened or hold no video stream, and for lack of memory.
FrameIndex IndexFrames(const std::string& path) {
  FormatContext format(path);
  FrameIndex index;
  AVFormatContext* context = format.get();
  const int streamIndex = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (streamIndex < 0) throw InputError(path + ": no video stream");
  AVStream* stream = context->streams[streamIndex];
  const Rational rate = RateOf(context, stream);
  const Rational timeBase{static_cast<uint32_t>(std::max(stream->time_base.num, 1)),
                          static_cast<uint32_t>(std::max(stream->time_base.den, 1))};
  // The rate and seekability are checked first, so that a file that fails them is not read to its
  // end.
  if (rate.num == 0) {
    index.why = "its frame rate is not known";
    return index;
  }
  if (!context->pb || !(context->pb->seekable & AVIO_SEEKABLE_NORMAL) ||
      (context->iformat->flags & AVFMT_NOTIMESTAMPS)) {
    index.why = "it cannot be seeked";
    return index;
  }
  // Presentation timestamps; a stream whose frames are never reordered may give only decoding
  // ones.
  const bool reorders = stream->codecpar->video_delay > 0;
  std::vector<int64_t> timestamps;
  AVPacket* packet = av_packet_alloc();
  if (!packet) throw InputError(path + ": out of memory");
  bool missing = false;
  while (av_read_frame(context, packet) >= 0) {
    if (packet->stream_index == streamIndex) {
      int64_t timestamp = packet->pts;
      // Decoding timestamps can stand in only when frames are shown in the order they are decoded;
      // with reordering they would number the frames wrongly.
      if (timestamp == AV_NOPTS_VALUE && !reorders) timestamp = packet->dts;
      if (timestamp == AV_NOPTS_VALUE)
        missing = true;
      else
        timestamps.push_back(timestamp);
      if (packet->flags & AV_PKT_FLAG_KEY) ++index.keyFrames;
    }
    // Packets of other streams need this too: av_read_frame hands over a reference each time, and
    // without the release their data would pile up.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  index.frameCount = static_cast<int64_t>(timestamps.size());
  index.intraOnly = index.keyFrames == index.frameCount;
  if (missing) {
    index.why = "some of its frames have no timestamp";
    return index;
  }
  if (timestamps.empty()) {
    index.why = "it has no video frames";
    return index;
  }
  if (index.keyFrames == 0) {
    index.why = "it marks no key frames";
    return index;
  }
  // Packets arrive in decoding order, for instance frames 0, 3, 1, 2, while frame numbers follow
  // the order of display.
  std::sort(timestamps.begin(), timestamps.end());
  index.firstTimestamp = timestamps.front();
  for (size_t i = 0; i < timestamps.size(); ++i) {
    // After sorting, the timestamp at position i must give number i. A repeat makes position 5
    // give 4, and a missing frame makes it give 6.
    if (FrameNumberOf(timestamps[i], index.firstTimestamp, timeBase, rate) !=
        static_cast<int64_t>(i)) {
      index.why = "its timestamps leave gaps or repeat near frame " + std::to_string(i);
      return index;
    }
  }
  // Set only after all the checks above have passed.
  index.exact = true;
  return index;
}

// Takes over the decoder and seeks at once, so it can throw InputError before any frame is asked
// for.
std::unique_ptr<VideoSource> StartAtFrame(std::unique_ptr<DecoderSource> decoder, int64_t frame,
                                          int64_t firstTimestamp) {
  return std::make_unique<SeekedSource>(std::move(decoder), frame, firstTimestamp);
}

}  // namespace tovra
