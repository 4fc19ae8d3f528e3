/*
 * Describes frames of either kind as plane pointers, pitches and row sizes, then converts or
 * copies between them. The Convert overloads for Frame and AVFrame both end in the general one,
 * which copies when the layouts agree and otherwise runs libswscale. The scaler context is kept
 * between calls, so a run of frames with the same size and formats sets it up once.
 */
#include "tovra/io/video_convert.h"

#include <cstring>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace tovra {

namespace {

bool IsRgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

bool IsFullRangeJ(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ411P:
    case AV_PIX_FMT_YUVJ440P:
      return true;
    default:
      return false;
  }
}

// The "J" formats are the same bytes as their limited-range twins with a range flag; swscale
// wants the plain format and the range given separately.
AVPixelFormat Unjay(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ411P:
      return AV_PIX_FMT_YUV411P;
    case AV_PIX_FMT_YUVJ440P:
      return AV_PIX_FMT_YUV440P;
    default:
      return format;
  }
}

// A matrix that is unspecified or not listed falls back on the picture height: 576 rows still
// count as BT.601, 720 as BT.709.
int SwsSpace(AVColorSpace space, int height) {
  switch (space) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      return height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  }
}

// The "J" mark is ignored, so yuvj420p and yuv420p count as the same layout.
bool Layouts(AVPixelFormat a, AVPixelFormat b) { return Unjay(a) == Unjay(b); }

}  // namespace

// The result points into `frame` and owns nothing, so the frame must outlive it. Planes the format
// lacks keep a null pointer, which is where CopyPicture stops.
AvPicture AvPictureOf(const Frame& frame) {
  AvPicture picture;
  picture.format = AvFormatOf(frame.format());
  picture.width = frame.width();
  picture.height = frame.height();
  for (int plane = 0; plane < frame.planeCount(); ++plane) {
    picture.data[plane] = frame.plane(plane);
    picture.linesize[plane] = static_cast<int>(frame.pitch(plane));
    const PlaneSize size = frame.planeSize(plane);
    picture.rowBytes[plane] = size.rowBytes;
    picture.rows[plane] = size.rows;
  }
  return picture;
}

AvPicture AvPictureOf(const AVFrame& frame) {
  AvPicture picture;
  picture.format = static_cast<AVPixelFormat>(frame.format);
  picture.width = frame.width;
  picture.height = frame.height;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(picture.format);
  const int planes = av_pix_fmt_count_planes(picture.format);
  for (int plane = 0; plane < planes && plane < 4; ++plane) {
    picture.data[plane] = frame.data[plane];
    picture.linesize[plane] = frame.linesize[plane];
    picture.rowBytes[plane] = av_image_get_linesize(picture.format, frame.width, plane);
    const bool chroma = plane == 1 || plane == 2;
    // Only planes 1 and 2 are subsampled; luma and alpha have full height. The shift rounds up, so
    // a 4:2:0 picture of 5 rows has 3 chroma rows, not 2.
    picture.rows[plane] =
        chroma ? AV_CEIL_RSHIFT(frame.height, descriptor->log2_chroma_h) : frame.height;
  }
  return picture;
}

void CopyPicture(const AvPicture& from, uint8_t* const toData[4], const int toLinesize[4]) {
  for (int plane = 0; plane < 4 && from.data[plane]; ++plane) {
    const int rowBytes = from.rowBytes[plane];
    // Row by row, because the two sides may have different pitches; only picture bytes are copied,
    // never the padding.
    for (int y = 0; y < from.rows[plane]; ++y) {
      std::memcpy(toData[plane] + static_cast<ptrdiff_t>(y) * toLinesize[plane],
                  from.data[plane] + static_cast<ptrdiff_t>(y) * from.linesize[plane],
                  static_cast<size_t>(rowBytes));
    }
  }
}

FrameConverter::~FrameConverter() { sws_freeContext(context_); }

void FrameConverter::Convert(const AvPicture& from, ColorInfo fromColor, AVPixelFormat toFormat,
                             uint8_t* const toData[4], const int toLinesize[4], ColorInfo toColor) {
  // The colour arguments play no part in this branch: a difference in range or matrix alone leaves
  // the bytes as they are.
  if (Layouts(from.format, toFormat)) {
    CopyPicture(from, toData, toLinesize);
    return;
  }
  const AVPixelFormat source = Unjay(from.format), target = Unjay(toFormat);
  // Returns the same context when size, formats and flags match; otherwise it frees the old one
  // and makes another. The result must therefore replace context_, even when it is null.
  context_ = sws_getCachedContext(
      context_, from.width, from.height, source, from.width, from.height, target,
      SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
  if (!context_) {
    throw std::runtime_error(std::string("cannot convert ") + av_get_pix_fmt_name(from.format) +
                             " to " + av_get_pix_fmt_name(toFormat));
  }
  // Either sign is enough for full range: the colour information, or a "J" format, whose mark
  // Unjay has just removed.
  const bool fromFull = fromColor.range == AVCOL_RANGE_JPEG || IsFullRangeJ(from.format);
  const bool toFull = toColor.range == AVCOL_RANGE_JPEG || IsFullRangeJ(toFormat);
  // The YCbCr side decides the matrix; RGB on both sides makes it irrelevant.
  const ColorInfo& yuvSide = IsRgb(source) ? toColor : fromColor;
  const int* coefficients = sws_getCoefficients(SwsSpace(yuvSide.space, from.height));
  // Set on every call, since a reused context would otherwise keep the colours of the frame
  // before. RGB counts as full range whatever the colour information says. Brightness 0 and 1 <<
  // 16 for contrast and saturation, which is 1.0 in 16.16 fixed point, leave the picture
  // unadjusted.
  sws_setColorspaceDetails(context_, coefficients, IsRgb(source) ? 1 : (fromFull ? 1 : 0),
                           coefficients, IsRgb(target) ? 1 : (toFull ? 1 : 0), 0, 1 << 16, 1 << 16);
  sws_scale(context_, from.data, from.linesize, 0, from.height, toData, toLinesize);
}

void FrameConverter::Convert(const AvPicture& from, ColorInfo color, Frame& to) {
  uint8_t* data[4] = {};
  int linesize[4] = {};
  for (int plane = 0; plane < to.planeCount(); ++plane) {
    data[plane] = to.plane(plane);
    linesize[plane] = static_cast<int>(to.pitch(plane));
  }
  // One colour description for both sides, so the conversion keeps the range unless a format
  // itself implies another.
  Convert(from, color, AvFormatOf(to.format()), data, linesize, color);
}

void FrameConverter::Convert(const Frame& from, ColorInfo color, AVFrame& to) {
  Convert(AvPictureOf(from), color, static_cast<AVPixelFormat>(to.format), to.data, to.linesize,
          color);
}

}  // namespace tovra
