// Frame records exchanged with the host: the bitmap of each frame and, from host interface 12,
// the pixmap and its layout. Offsets in comments are those of the 32-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

// Host pixel-format codes.
enum PixelFormat : int32_t {
  XRGB1555 = 5,
  RGB565 = 6,
  RGB888 = 7,
  XRGB8888 = 8,
  Y8 = 9,
  UYVY = 10,
  YUYV = 11,
  UnhandledFormat12 = 12,
  YUV444Planar = 13,
  YUV422Planar = 14,
  YUV420Planar = 15,
  YUV411Planar = 16,
  YUV410Planar = 17,
};

struct Pixmap {
  void* data;               // +0  plane 0, top row
  const uint32_t* palette;  // +4
  int32_t w;                // +8
  int32_t h;                // +12
  ptrdiff_t pitch;          // +16
  int32_t format;           // +20
  void* data2;              // +24 Cb plane
  ptrdiff_t pitch2;         // +28
  void* data3;              // +32 Cr plane
  ptrdiff_t pitch3;         // +36
};

// Describes a frame before its buffers exist; the same positions as Pixmap.
struct PixmapLayout {
  ptrdiff_t data;
  const uint32_t* palette;
  int32_t w;
  int32_t h;
  ptrdiff_t pitch;
  int32_t format;
  ptrdiff_t data2;
  ptrdiff_t pitch2;
  ptrdiff_t data3;
  ptrdiff_t pitch3;
};

// Sizes, pitches and the buffer offset are pointer-sized, as the host declares them: 32 bits on
// the 32-bit host (the offsets below), 64 bits in a 64-bit module.
struct FrameBitmap {
  void* reserved0;                // +0
  uint32_t* data;                 // +4  legacy bitmap: bottom row of the picture
  uint32_t* palette;              // +8
  int32_t depth;                  // +12
  int32_t w;                      // +16
  int32_t h;                      // +20
  ptrdiff_t pitch;                // +24
  ptrdiff_t modulo;               // +28
  ptrdiff_t size;                 // +32
  ptrdiff_t offset;               // +36
  uint32_t flags;                 // +40
  void* reserved44;               // +44
  uint32_t frameRateNumerator;    // +48 host 12+
  uint32_t frameRateDenominator;  // +52 host 12+
  int64_t frameCount;             // +56 host 12+
  PixmapLayout* layout;           // +64 host 12+
  Pixmap* pixmap;                 // +68 host 12+
  uint32_t reserved72[2];         // +72
  int64_t frameNumber;            // +80 host 12+: the frame's number in its stream
  int64_t frameStart;             // +88 host 12+: start timestamp (100 ns units)
  int64_t frameEnd;               // +96 host 12+: end timestamp
  int64_t cookie;                 // +104 host 12+
  uint32_t reserved112[4];        // +112
};

// Processor feature bits reported by the host's cpuFlags.
enum CpuFeatureBits : int32_t {
  CpuMmx = 0x04,
  CpuIntegerSse = 0x08,
  CpuSse = 0x10,
  CpuSse2 = 0x20,
};
