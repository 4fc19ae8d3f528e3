/*
 * Folds the picture bytes, plane after plane, into one number and turns such a number into
 * fixed-width text.
 */
#include "tovra/io/frame_hash.h"

#include <cstdio>

namespace tovra {

uint64_t FrameHash(const Frame& frame) {
  // FNV-1a over the rows in order, top row first.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int plane = 0; plane < frame.planeCount(); ++plane) {
    const PlaneSize size = frame.planeSize(plane);
    for (int32_t y = 0; y < size.rows; ++y) {
      const uint8_t* row = frame.Row(plane, y);
      for (int32_t x = 0; x < size.rowBytes; ++x) hash = (hash ^ row[x]) * 0x100000001b3ull;
    }
  }
  return hash;
}

std::string FrameHashText(uint64_t hash) {
  // Sixteen digits and the terminating null; zero padding makes 255 come out as 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace tovra
