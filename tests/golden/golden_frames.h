// The deterministic test frames of the golden-hash checks and the CRC of a picture. Pure
// integer arithmetic, so that every platform builds the same bytes.
#pragma once

#include <cstdint>

#include "host/frame_buffer.h"

namespace golden {

// A well-mixed 32-bit hash of a few small integers.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du ^ d * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  return h ^ (h >> 15);
}

// Frame `index` of a clip: the top third is noise (dark and bright pixels alike), the rest
// a gradient that moves from frame to frame, its odd rows shifted further than its even rows
// (combing, as an interlaced capture of motion has), with a little noise on top.
inline void FillGoldenFrame(tovra::Frame& frame, uint32_t index) {
  for (int p = 0; p < frame.planeCount(); ++p) {
    const tovra::PlaneSize size = frame.planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y) {
      uint8_t* row = frame.Row(p, y);
      for (int32_t x = 0; x < size.rowBytes; ++x) {
        const uint32_t noise = Mix(static_cast<uint32_t>(p), static_cast<uint32_t>(x),
                                   static_cast<uint32_t>(y), index);
        uint32_t value;
        if (y * 3 < size.rows) {
          value = noise >> 24;
        } else {
          const uint32_t motion = index * ((y & 1) != 0 ? 13u : 5u);
          value = (static_cast<uint32_t>(x) * 5 + static_cast<uint32_t>(y) * 3 + motion +
                   static_cast<uint32_t>(p) * 60) +
                  ((noise >> 28) & 7u);
        }
        row[x] = static_cast<uint8_t>(value);
      }
    }
  }
}

// CRC-32 (IEEE 802.3, reflected, as zlib's crc32) of the picture bytes: plane by plane, rows
// from the top, only the bytes of the picture (no row padding).
inline uint32_t PictureCrc32(const tovra::Frame& frame) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int p = 0; p < frame.planeCount(); ++p) {
    const tovra::PlaneSize size = frame.planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y) {
      const uint8_t* row = frame.Row(p, y);
      for (int32_t x = 0; x < size.rowBytes; ++x) {
        crc ^= row[x];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
      }
    }
  }
  return ~crc;
}

}  // namespace golden
