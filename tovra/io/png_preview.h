// The preview picture: a frame before and after the chain, side by side, as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/frame_buffer.h"
#include "tovra/io/video_convert.h"

namespace tovra {

// Width of the dark strip between the two pictures.
inline constexpr int kPreviewGap = 8;

// Writes `before` on the left and `after` on the right (any chain formats and sizes; the
// shorter one is padded with black) as an RGB PNG. Written under a temporary name and renamed
// when complete. Throws OutputError.
void WritePreviewPng(const std::string& path, const Frame& before, const Frame& after,
                     ColorInfo color);

// The side-by-side picture itself, as RGB24 rows (width x height x 3 bytes, no padding).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
RgbImage SideBySide(const Frame& before, const Frame& after, ColorInfo color);
// One frame (any chain format) as RGB24.
RgbImage RgbOf(const Frame& frame, ColorInfo color);

}  // namespace tovra
