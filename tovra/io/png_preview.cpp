/*
 * Turns two frames into RGB, lays them next to each other with a grey gap, and writes the result
 * as a PNG file. The pixels pass through a tightly packed RGB image, three bytes a pixel, then
 * into an FFmpeg frame, and the single encoded packet goes to the output file. Failures surface as
 * exceptions, after the FFmpeg objects have been freed.
 */
#include "tovra/io/png_preview.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

#include "tovra/io/video_decoder.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

constexpr uint8_t kGapGrey = 48;

// The caller must have sized the image to hold the whole frame at `left`; nothing is clipped here.
void Paste(const Frame& frame, ColorInfo color, RgbImage& image, int left) {
  const int width = frame.width(), height = frame.height();
  const std::vector<uint8_t> rgb = RgbOf(frame, color).pixels;
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.pixels[(static_cast<size_t>(y) * image.width + left) * 3],
                &rgb[static_cast<size_t>(y) * width * 3], static_cast<size_t>(width) * 3);
}

}  // namespace

RgbImage RgbOf(const Frame& frame, ColorInfo color) {
  RgbImage image;
  image.width = frame.width();
  image.height = frame.height();
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
  uint8_t* data[4] = {image.pixels.data()};
  int linesize[4] = {image.width * 3};
  FrameConverter converter;
  converter.Convert(AvPictureOf(frame), color, AV_PIX_FMT_RGB24, data, linesize, color);
  return image;
}

RgbImage SideBySide(const Frame& before, const Frame& after, ColorInfo color) {
  RgbImage image;
  image.width = before.width() + kPreviewGap + after.width();
  image.height = std::max(before.height(), after.height());
  // Zero fill leaves black below the shorter picture when the heights differ.
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
  for (int y = 0; y < image.height; ++y)
    std::memset(&image.pixels[(static_cast<size_t>(y) * image.width + before.width()) * 3],
                kGapGrey, kPreviewGap * 3);
  Paste(before, color, image, 0);
  Paste(after, color, image, before.width() + kPreviewGap);
  return image;
}

void WritePreviewPng(const std::string& path, const Frame& before, const Frame& after,
                     ColorInfo color) {
  // Built before the FFmpeg objects exist, so an exception here leaves none of them to free.
  const RgbImage image = SideBySide(before, after, color);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!encoder) throw OutputError("cannot write " + path + ": this FFmpeg has no PNG encoder");
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  auto release = [&] {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  };
  // Does not return, so the code after each check can rely on success. Freeing accepts null
  // pointers, which covers a partly failed allocation.
  auto fail = [&](const std::string& why, int error) {
    release();
    throw OutputError("cannot write " + path + ": " + why + ": " + AvErrorText(error));
  };
  if (!codec || !frame || !packet) fail("out of memory", AVERROR(ENOMEM));
  codec->width = image.width;
  codec->height = image.height;
  codec->pix_fmt = AV_PIX_FMT_RGB24;
  // A still has no timing, but FFmpeg will not open a video encoder without a time base.
  codec->time_base = {1, 1};
  int result = avcodec_open2(codec, encoder, nullptr);
  if (result < 0) fail("cannot open the PNG encoder", result);
  frame->format = AV_PIX_FMT_RGB24;
  frame->width = image.width;
  frame->height = image.height;
  // Format and size must be set first, as the buffer is sized from them. Its rows may be padded,
  // hence the copy row by row.
  result = av_frame_get_buffer(frame, 0);
  if (result < 0) fail("out of memory", result);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                &image.pixels[static_cast<size_t>(y) * image.width * 3],
                static_cast<size_t>(image.width) * 3);
  result = avcodec_send_frame(codec, frame);
  // The null frame marks the end of input, so the encoder hands out its packet without waiting for
  // more.
  if (result >= 0) result = avcodec_send_frame(codec, nullptr);
  if (result < 0) fail("cannot encode", result);
  result = avcodec_receive_packet(codec, packet);
  if (result < 0) fail("cannot encode", result);
  try {
    OutputFile file(path);
    file.Write(packet->data, static_cast<size_t>(packet->size));
    file.Commit();
  } catch (...) {
    release();
    throw;
  }
  release();
}

}  // namespace tovra
