/*
 * Encodes frames into a file with libavcodec and libavformat, with sound beside them when it is
 * given. The constructor picks the encoder, sets it up, creates the temporary file and writes the
 * header. Write converts one frame, sends it to the encoder and lets Drain move finished packets
 * into the container, then brings the sound up to the same time. Finish must come last: it flushes
 * the encoder, ends the file and renames it. Without a completed Finish the destructor removes the
 * temporary file.
 */
#include "tovra/io/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/frame_records.h"
#include "tovra/io/video_decoder.h"
#include "tovra/io/video_file.h"

namespace tovra {

namespace {

const char* ContainerName(EncodedKind kind) {
  switch (kind) {
    case EncodedKind::Ffv1Matroska:
      return "matroska";
    case EncodedKind::Ffv1Avi:
      return "avi";
    case EncodedKind::H264Mp4:
      return "mp4";
  }
  return "matroska";
}

// Gives the order for the stream as a whole; Write also marks each frame. A character other than
// t, b or p leaves the order unknown rather than claiming progressive.
AVFieldOrder FieldOrderOf(char interlace) {
  switch (interlace) {
    case 't':
      return AV_FIELD_TT;
    case 'b':
      return AV_FIELD_BB;
    case 'p':
      return AV_FIELD_PROGRESSIVE;
    default:
      return AV_FIELD_UNKNOWN;
  }
}

// Points standard error at /dev/null for as long as the object lives. The descriptor belongs to
// the whole process, so output from other threads is dropped too; keep the scope down to the one
// call that needs it.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    // Redirects only when the old descriptor was saved, since there would otherwise be no way
    // back.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

const char* ExtensionOf(EncodedKind kind) {
  return kind == EncodedKind::H264Mp4 ? "mp4" : (kind == EncodedKind::Ffv1Avi ? "avi" : "mkv");
}

bool IsEncoder(const AVCodec* codec, const char* name) { return std::string(codec->name) == name; }

// The pixel format the encoder is fed for chain frames of `format`: the chain's own when the
// encoder takes it, else the nearest it takes (a conversion).
AVPixelFormat EncodedFormat(const AVCodec* encoder, int32_t format, int32_t width, int32_t height) {
  // An example: 1920x1080 gives 4:2:0, while 719x480 has an odd width and gives 4:4:4.
  if (IsEncoder(encoder, "libx264")) {
    // 4:2:0 plays everywhere; it needs even sizes, else keep every chroma sample.
    return (width % 2 == 0 && height % 2 == 0) ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
  }
  // Packed 4:2:2 is stored as planes; the reshuffle is lossless.
  const AVPixelFormat wanted =
      (format == YUYV || format == UYVY) ? AV_PIX_FMT_YUV422P : AvFormatOf(format);
  // An encoder without a list names no limits here, so the wanted format is tried and
  // avcodec_open2 has the last word.
  if (!encoder->pix_fmts) return wanted;
  for (const AVPixelFormat* taken = encoder->pix_fmts; *taken != AV_PIX_FMT_NONE; ++taken)
    if (*taken == wanted) return wanted;
  // The 0 says that alpha need not be kept when the nearest format is chosen.
  return avcodec_find_best_pix_fmt_of_list(encoder->pix_fmts, wanted, 0, nullptr);
}

// Never returns null. A missing default encoder is an OutputError, as the FFmpeg build lacks it; a
// bad name from the user is an EncoderSettingsError.
const AVCodec* FindEncoder(EncodedKind kind, const EncoderSettings& settings) {
  if (settings.codec.empty()) {
    const char* name = kind == EncodedKind::H264Mp4 ? "libx264" : "ffv1";
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    if (!encoder) throw OutputError(std::string("this FFmpeg has no ") + name + " encoder");
    return encoder;
  }
  const AVCodec* encoder = avcodec_find_encoder_by_name(settings.codec.c_str());
  if (!encoder) {
    // Also take a codec's name ("h264", "prores") for its first encoder.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(settings.codec.c_str());
    if (descriptor) encoder = avcodec_find_encoder(descriptor->id);
  }
  if (!encoder) throw EncoderSettingsError("--codec: no video encoder '" + settings.codec + "'");
  // The lookup by name also finds audio encoders: "aac" would get this far and must be refused
  // here.
  if (encoder->type != AVMEDIA_TYPE_VIDEO)
    throw EncoderSettingsError("--codec: '" + settings.codec + "' is not a video encoder");
  return encoder;
}

void SetOption(AVCodecContext* codec, const std::string& flag, const std::string& key,
               const std::string& value) {
  // Searching the children reaches the encoder's private options, such as crf, which the general
  // codec context does not have itself.
  const int result = av_opt_set(codec, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
  if (result == AVERROR_OPTION_NOT_FOUND)
    throw EncoderSettingsError(flag + ": the " + codec->codec->name + " encoder has no option '" +
                               key + "'");
  if (result < 0)
    throw EncoderSettingsError(flag + ": bad value '" + value + "' for the " + codec->codec->name +
                               " option '" + key + "'");
}

// The encoder's defaults here, then the user's settings over them.
void ApplySettings(AVCodecContext* codec, const EncoderSettings& settings) {
  // Defaults are set before the user's values, so a later SetOption on the same key replaces them:
  // crf is 18 for libx264 unless --crf says otherwise. The context must have been allocated for
  // this encoder, or priv_data would not hold its options.
  if (IsEncoder(codec->codec, "libx264")) {
    av_opt_set(codec->priv_data, "preset", "medium", 0);
    av_opt_set(codec->priv_data, "crf", "18", 0);
  } else if (IsEncoder(codec->codec, "libx265")) {
    av_opt_set(codec->priv_data, "x265-params", "log-level=error", 0);
  } else if (IsEncoder(codec->codec, "ffv1")) {
    // Version 3 with slices lets FFV1 use several threads, and checks each slice with a CRC.
    codec->level = 3;
    av_opt_set_int(codec->priv_data, "slices", 4, 0);
    av_opt_set_int(codec->priv_data, "slicecrc", 1, 0);
  }
  if (!settings.crf.empty()) SetOption(codec, "--crf", "crf", settings.crf);
  if (!settings.preset.empty()) SetOption(codec, "--preset", "preset", settings.preset);
  for (const auto& [key, value] : settings.options) SetOption(codec, "--codec-opt", key, value);
  codec->thread_count = settings.threads;
}

}  // namespace

EncoderSink::EncoderSink(const std::string& path, EncodedKind kind, const StreamInfo& info,
                         const EncoderSettings& settings, std::unique_ptr<AudioStreams> sound)
    : path_(path), temporaryPath_(TemporaryNameFor(path)), info_(info), sound_(std::move(sound)) {
  // A constructor that throws never reaches the destructor, so what it has allocated must be
  // released by hand. The file is closed by Release before it is removed, and removed only if this
  // object created it. A negative `error` adds FFmpeg's text; 0 means there is no code to explain.
  auto fail = [&](const std::string& why, int error) {
    Release();
    if (fileCreated_) std::remove(temporaryPath_.c_str());
    sound_.reset();
    throw OutputError("cannot write " + path + ": " + why +
                      (error < 0 ? ": " + AvErrorText(error) : std::string()));
  };
  // For mistakes in the settings. It removes no file, so it may only be used before avio_open
  // below.
  auto refuse = [&](const std::string& why) {
    Release();
    throw EncoderSettingsError(why);
  };
  const AVCodec* encoder = FindEncoder(kind, settings);
  // For example "h264/mp4" by default, or "libx265/mp4" when that encoder was named.
  kindText_ = settings.codec.empty() ? (kind == EncodedKind::H264Mp4 ? "h264" : "ffv1") +
                                           std::string("/") + ExtensionOf(kind)
                                     : std::string(encoder->name) + "/" + ExtensionOf(kind);
  // The container is named outright because the temporary name ends in ".part", which tells
  // libavformat nothing about the format.
  int result = avformat_alloc_output_context2(&format_, nullptr, ContainerName(kind),
                                              temporaryPath_.c_str());
  if (result < 0 || !format_) fail("cannot set up the container", result);
  // Matroska carries any video (through its VFW mapping); the others only their own list.
  const int compliance =
      kind == EncodedKind::Ffv1Matroska ? FF_COMPLIANCE_UNOFFICIAL : FF_COMPLIANCE_NORMAL;
  // Only 0 means the container cannot hold the codec. A negative answer means libavformat does not
  // know, and then the header write decides.
  if (avformat_query_codec(format_->oformat, encoder->id, compliance) == 0)
    refuse(std::string("--codec: .") + ExtensionOf(kind) + " files cannot carry " + encoder->name +
           " video");
  stream_ = avformat_new_stream(format_, nullptr);
  codec_ = avcodec_alloc_context3(encoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!stream_ || !codec_ || !packet_ || !frame_) fail("out of memory", 0);

  // The time base is the inverse of the rate, so one tick is one frame: 30000/1001 frames a second
  // gives ticks of 1001/30000 second, and Write can use the frame count as timestamp.
  const AVRational rate{static_cast<int>(info.rate.num), static_cast<int>(info.rate.den)};
  codec_->width = info.width;
  codec_->height = info.height;
  codec_->pix_fmt = EncodedFormat(encoder, info.format, info.width, info.height);
  codec_->time_base = av_inv_q(rate);
  codec_->framerate = rate;
  codec_->field_order = FieldOrderOf(info.interlace);
  // RGB has no matrix to choose. For the rest, missing tags are filled in info_ and not just in
  // the codec, because Write hands info_ to the converter and the pixels must match the tags. An
  // untagged height of 576 gets SMPTE 170M, 720 gets BT.709.
  const AVPixFmtDescriptor* stored = av_pix_fmt_desc_get(codec_->pix_fmt);
  if (stored && (stored->flags & AV_PIX_FMT_FLAG_RGB)) {
    codec_->colorspace = AVCOL_SPC_RGB;
  } else {
    // Tag the matrix the conversions use, so that players read the colours back the same way.
    if (info_.colorSpace == AVCOL_SPC_UNSPECIFIED)
      info_.colorSpace = info.height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    if (info_.colorRange == AVCOL_RANGE_UNSPECIFIED) info_.colorRange = AVCOL_RANGE_MPEG;
    codec_->colorspace = info_.colorSpace;
    codec_->color_range = info_.colorRange;
  }
  const bool interlaced = info.interlace == 't' || info.interlace == 'b';
  // Encoders that code fields (libx264, mpeg2video, prores_ks, ...) do so when asked; the
  // order comes with each frame.
  if (interlaced) codec_->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
  // Caught only to release the context and the rest before the error goes on to the caller.
  try {
    ApplySettings(codec_, settings);
  } catch (const EncoderSettingsError& error) {
    refuse(error.what());
  }
  // Such containers keep the codec's headers once, in the stream description, instead of in the
  // packets. The flag only works if set before the encoder is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  {
    // Some external encoders (x264's preset check, x265's banner) print on standard error
    // themselves; tovra says what went wrong in its own line.
    const QuietStandardError quiet;
    result = avcodec_open2(codec_, encoder, nullptr);
  }
  // With any setting given, a failed open is put down to the settings; with none it is an output
  // failure.
  if (result < 0 && settings.Given())
    refuse(std::string("the ") + encoder->name +
           " encoder refuses these settings: " + AvErrorText(result));
  if (result < 0) fail(std::string("cannot open the ") + encoder->name + " encoder", result);
  // Comes after the open, which fills in the headers and final parameters copied here.
  result = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (result < 0) fail("cannot describe the stream", result);
  // Only a request: writing the header may choose another time base, which is why Drain rescales
  // each packet.
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = rate;
  stream_->r_frame_rate = rate;
  // All streams must exist before the header is written, so the sound joins here.
  if (sound_) {
    try {
      sound_->AddTo(format_);
    } catch (const OutputError& error) {
      fail(error.what(), 0);
    }
  }

  result = avio_open(&format_->pb, temporaryPath_.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) fail("cannot create the file", result);
  // From here on a failure must also remove the file.
  fileCreated_ = true;
  result = avformat_write_header(format_, nullptr);
  if (result < 0) fail("cannot write the header", result);

  // Describes the frame without giving it memory; Write allocates the buffer on its first call.
  frame_->format = codec_->pix_fmt;
  frame_->width = info.width;
  frame_->height = info.height;
}

EncoderSink::~EncoderSink() {
  Release();
  if (!finished_ && fileCreated_) std::remove(temporaryPath_.c_str());
}

// Works on a half-built object as well as after Finish, since null pointers are passed over. The
// file is closed first because freeing the container context does not close it. The stream belongs
// to that context and goes with it.
void EncoderSink::Release() {
  if (format_ && format_->pb) avio_closep(&format_->pb);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_) avformat_free_context(format_);
  format_ = nullptr;
}

std::string EncoderSink::Kind() const { return kindText_ + (sound_ ? sound_->Kind() : ""); }

// Takes every packet that is ready; one frame may yield none or several. EAGAIN means the encoder
// wants another frame, EOF that a flush is complete.
void EncoderSink::Drain() {
  for (;;) {
    const int result = avcodec_receive_packet(codec_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
    // With 25 frames a second and a stream counting milliseconds, timestamp 3 becomes 120.
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    // The muxer takes over the packet's data and leaves the packet blank, ready for the next
    // round.
    const int written = av_interleaved_write_frame(format_, packet_);
    if (written < 0) throw OutputError("cannot write " + path_ + ": " + AvErrorText(written));
  }
}

void EncoderSink::Write(const Frame& frame) {
  // The last frame's buffer is used again unless the encoder still holds it (lookahead).
  if (frame_->buf[0] && !av_frame_is_writable(frame_)) {
    // Drops only this reference; the encoder keeps its own. Unref also clears the format and size,
    // which the allocation below needs.
    av_frame_unref(frame_);
    frame_->format = codec_->pix_fmt;
    frame_->width = info_.width;
    frame_->height = info_.height;
  }
  int result = frame_->buf[0] ? 0 : av_frame_get_buffer(frame_, 0);
  if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  converter_.Convert(frame, ColorInfo{info_.colorSpace, info_.colorRange}, *frame_);
  // The count goes up before the sound call below, so the sound runs to the end of this frame, not
  // its start.
  frame_->pts = written_++;
  frame_->interlaced_frame = info_.interlace == 't' || info_.interlace == 'b';
  frame_->top_field_first = info_.interlace == 't';
  result = avcodec_send_frame(codec_, frame_);
  if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  Drain();
  if (sound_) sound_->WriteUntil(WrittenMicroseconds());
}

int64_t EncoderSink::WrittenMicroseconds() const {
  // Thirty frames at 30000/1001 make 1001000 microseconds. Computed from the total each time, so
  // rounding does not add up.
  return av_rescale(written_, 1000000LL * info_.rate.den, std::max<uint32_t>(1, info_.rate.num));
}

void EncoderSink::Finish() {
  // A null frame starts the flush, and Drain then collects the frames held for lookahead.
  int result = avcodec_send_frame(codec_, nullptr);
  if (result < 0 && result != AVERROR_EOF)
    throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  Drain();
  if (sound_) {
    try {
      sound_->Finish(WrittenMicroseconds());
    } catch (const std::runtime_error& error) {
      throw OutputError(path_ + ": " + error.what());
    }
  }
  // The trailer needs all picture and sound packets written first. Closing can still report a
  // failed write, so the rename waits for it, and finished_ is set last so that any earlier
  // failure leaves the temporary file to the destructor.
  result = av_write_trailer(format_);
  if (result < 0) throw OutputError("cannot finish " + path_ + ": " + AvErrorText(result));
  result = avio_closep(&format_->pb);
  if (result < 0) throw OutputError("cannot write " + path_ + ": " + AvErrorText(result));
  MoveIntoPlace(temporaryPath_, path_);
  finished_ = true;
}

}  // namespace tovra
