#include "tovra/io/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>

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

}  // namespace

AVPixelFormat EncoderSink::EncodedFormat(EncodedKind kind, int32_t format, int32_t width,
                                         int32_t height) {
  if (kind == EncodedKind::H264Mp4) {
    // 4:2:0 plays everywhere; it needs even sizes, else keep every chroma sample.
    return (width % 2 == 0 && height % 2 == 0) ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
  }
  switch (format) {
    case YUYV:
    case UYVY:
      return AV_PIX_FMT_YUV422P;  // FFV1 stores planes; the reshuffle is lossless
    default:
      return AvFormatOf(format);
  }
}

EncoderSink::EncoderSink(const std::string& path, EncodedKind kind, const StreamInfo& info)
    : path_(path), temporaryPath_(TemporaryNameFor(path)), kind_(kind), info_(info) {
  auto fail = [&](const std::string& why, int error) {
    Release();
    if (fileCreated_) std::remove(temporaryPath_.c_str());
    throw OutputError("cannot write " + path + ": " + why +
                      (error < 0 ? ": " + AvErrorText(error) : std::string()));
  };
  const char* codecName = kind == EncodedKind::H264Mp4 ? "libx264" : "ffv1";
  const AVCodec* encoder = avcodec_find_encoder_by_name(codecName);
  if (!encoder) fail(std::string("this FFmpeg has no ") + codecName + " encoder", 0);
  int result = avformat_alloc_output_context2(&format_, nullptr, ContainerName(kind),
                                              temporaryPath_.c_str());
  if (result < 0 || !format_) fail("cannot set up the container", result);
  stream_ = avformat_new_stream(format_, nullptr);
  codec_ = avcodec_alloc_context3(encoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!stream_ || !codec_ || !packet_ || !frame_) fail("out of memory", 0);

  const AVRational rate{static_cast<int>(info.rate.num), static_cast<int>(info.rate.den)};
  codec_->width = info.width;
  codec_->height = info.height;
  codec_->pix_fmt = EncodedFormat(kind, info.format, info.width, info.height);
  codec_->time_base = av_inv_q(rate);
  codec_->framerate = rate;
  codec_->field_order = FieldOrderOf(info.interlace);
  codec_->thread_count = 0;
  if (info.format == XRGB8888 && kind != EncodedKind::H264Mp4) {
    codec_->colorspace = AVCOL_SPC_RGB;
  } else {
    // Tag the matrix the conversions use, so that players read the colours back the same way.
    if (info_.colorSpace == AVCOL_SPC_UNSPECIFIED)
      info_.colorSpace = info.height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    if (info_.colorRange == AVCOL_RANGE_UNSPECIFIED) info_.colorRange = AVCOL_RANGE_MPEG;
    codec_->colorspace = info_.colorSpace;
    codec_->color_range = info_.colorRange;
  }
  if (kind == EncodedKind::H264Mp4) {
    av_opt_set(codec_->priv_data, "preset", "medium", 0);
    av_opt_set(codec_->priv_data, "crf", "18", 0);
  } else {
    // Version 3 with slices lets FFV1 use several threads, and checks each slice with a CRC.
    codec_->level = 3;
    av_opt_set_int(codec_->priv_data, "slices", 4, 0);
    av_opt_set_int(codec_->priv_data, "slicecrc", 1, 0);
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(codec_, encoder, nullptr);
  if (result < 0) fail(std::string("cannot open the ") + codecName + " encoder", result);
  result = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (result < 0) fail("cannot describe the stream", result);
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = rate;
  stream_->r_frame_rate = rate;

  result = avio_open(&format_->pb, temporaryPath_.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) fail("cannot create the file", result);
  fileCreated_ = true;
  result = avformat_write_header(format_, nullptr);
  if (result < 0) fail("cannot write the header", result);

  frame_->format = codec_->pix_fmt;
  frame_->width = info.width;
  frame_->height = info.height;
}

EncoderSink::~EncoderSink() {
  Release();
  if (!finished_ && fileCreated_) std::remove(temporaryPath_.c_str());
}

void EncoderSink::Release() {
  if (format_ && format_->pb) avio_closep(&format_->pb);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_) avformat_free_context(format_);
  format_ = nullptr;
}

std::string EncoderSink::Kind() const {
  return kind_ == EncodedKind::H264Mp4 ? "h264/mp4"
                                       : (kind_ == EncodedKind::Ffv1Avi ? "ffv1/avi" : "ffv1/mkv");
}

void EncoderSink::Drain() {
  for (;;) {
    const int result = avcodec_receive_packet(codec_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    const int written = av_interleaved_write_frame(format_, packet_);
    if (written < 0) throw OutputError("cannot write " + path_ + ": " + AvErrorText(written));
  }
}

void EncoderSink::Write(const Frame& frame) {
  int result = av_frame_get_buffer(frame_, 0);
  if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  converter_.Convert(frame, ColorInfo{info_.colorSpace, info_.colorRange}, *frame_);
  frame_->pts = written_++;
  result = avcodec_send_frame(codec_, frame_);
  av_frame_unref(frame_);
  frame_->format = codec_->pix_fmt;
  frame_->width = info_.width;
  frame_->height = info_.height;
  if (result < 0) throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  Drain();
}

void EncoderSink::Finish() {
  int result = avcodec_send_frame(codec_, nullptr);
  if (result < 0 && result != AVERROR_EOF)
    throw OutputError("cannot encode " + path_ + ": " + AvErrorText(result));
  Drain();
  result = av_write_trailer(format_);
  if (result < 0) throw OutputError("cannot finish " + path_ + ": " + AvErrorText(result));
  result = avio_closep(&format_->pb);
  if (result < 0) throw OutputError("cannot write " + path_ + ": " + AvErrorText(result));
  MoveIntoPlace(temporaryPath_, path_);
  finished_ = true;
}

}  // namespace tovra
