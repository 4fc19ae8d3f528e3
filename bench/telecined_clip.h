// A 3:2-telecined 4:2:0 clip for the inverse-telecine benchmarks: ten frames made from eight film
// pictures, looped over by the benchmarks, at 720x480 and 1920x1080.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/frame_records.h"

namespace telecined_clip {

constexpr int kFrames = 10;  // two groups of five; the clip loops over them

struct Plane {
  std::vector<uint8_t> bytes;
  int32_t width, height;
};

// Eight film pictures 3:2-telecined top field first into ten frames: A, B, B/C, C/D, D.
struct Clip {
  int32_t width, height;
  std::vector<Plane> frames[kFrames];

  Clip(int32_t w, int32_t h) : width(w), height(h) {
    std::mt19937 random(5);
    std::vector<Plane> film[8];
    for (int n = 0; n < 8; ++n) {
      for (int plane = 0; plane < 3; ++plane) {
        const int32_t pw = plane == 0 ? w : (w + 1) / 2;
        const int32_t ph = plane == 0 ? h : (h + 1) / 2;
        Plane p{std::vector<uint8_t>(static_cast<size_t>(pw) * ph), pw, ph};
        for (int32_t y = 0; y < ph; ++y)
          for (int32_t x = 0; x < pw; ++x)
            p.bytes[static_cast<size_t>(y) * pw + x] = static_cast<uint8_t>(
                ((x + 6 * n) / 16 + y / 16) % 2 * 120 + 60 + random() % 5 + 20 * plane);
        film[n].push_back(std::move(p));
      }
    }
    // Per group: top and bottom field pictures of each frame.
    const int top[5] = {0, 1, 1, 2, 3}, bottom[5] = {0, 1, 2, 3, 3};
    for (int n = 0; n < kFrames; ++n) {
      const int group = n / 5 * 4, k = n % 5;
      for (int plane = 0; plane < 3; ++plane) {
        Plane p = film[group + top[k]][plane];
        const Plane& other = film[group + bottom[k]][plane];
        for (int32_t y = 1; y < p.height; y += 2)
          std::memcpy(p.bytes.data() + static_cast<size_t>(y) * p.width,
                      other.bytes.data() + static_cast<size_t>(y) * p.width, p.width);
        frames[n].push_back(std::move(p));
      }
    }
  }
};

inline const Clip& ClipOf(int32_t w, int32_t h) {
  static const Clip small(720, 480);
  static const Clip large(1920, 1080);
  return w == 720 && h == 480 ? small : large;
}

inline void DescribeFrame(FrameBitmap& bitmap, Pixmap& pixmap, PixmapLayout& layout,
                          const Clip& clip) {
  pixmap.w = layout.w = bitmap.w = clip.width;
  pixmap.h = layout.h = bitmap.h = clip.height;
  pixmap.format = layout.format = YUV420Planar;
  pixmap.pitch = layout.pitch = clip.width;
  pixmap.pitch2 = pixmap.pitch3 = layout.pitch2 = layout.pitch3 = (clip.width + 1) / 2;
  bitmap.layout = &layout;
  bitmap.pixmap = &pixmap;
}

}  // namespace telecined_clip
