// Pixel-format conversions through libswscale, and plain copies when the layouts already agree
// (so that a frame already in the wanted format passes bit-exact).
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "host/frame_buffer.h"
#include "tovra/io/video_format.h"
#include "tovra/io/video_stream.h"

struct SwsContext;

namespace tovra {

// Picture planes as FFmpeg describes them.
struct AvPicture {
  AVPixelFormat format = AV_PIX_FMT_NONE;
  int width = 0;
  int height = 0;
  const uint8_t* data[4] = {};
  int linesize[4] = {};
  int rowBytes[4] = {};  // bytes of picture in one row of each plane
  int rows[4] = {};      // rows of each plane
};
AvPicture AvPictureOf(const Frame& frame);
AvPicture AvPictureOf(const AVFrame& frame);

// Colour matrix and range of the YCbCr side of a conversion. Unspecified values are read as
// BT.601 for pictures up to 576 rows and BT.709 above, in limited range.
struct ColorInfo {
  AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Writes `from` into `to` (same size; any chain format or FFmpeg format on either side).
  void Convert(const AvPicture& from, ColorInfo fromColor, AVPixelFormat toFormat,
               uint8_t* const toData[4], const int toLinesize[4], ColorInfo toColor);
  void Convert(const AvPicture& from, ColorInfo color, Frame& to);
  void Convert(const Frame& from, ColorInfo color, AVFrame& to);

 private:
  SwsContext* context_ = nullptr;
};

// Copies the picture bytes of `from` into `to`, plane by plane; both in the same layout.
void CopyPicture(const AvPicture& from, uint8_t* const toData[4], const int toLinesize[4]);

}  // namespace tovra
