// Frames the host allocates: every pixel format the module may see, planes with a chosen pitch
// (packed, padded, off the 16-byte grid, or bottom-up with a negative pitch) and guard bytes
// around every plane to catch writes outside the picture. Rows and pixels are addressed in
// picture coordinates (y = 0 is the top row) whatever the pitch sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/frame_records.h"

namespace tovra {

// Bytes per row, samples per row and rows of one plane of a format. Formats 5, 6, 7 and 12 are
// pass-through data in one plane (2, 2, 3 and 4 bytes per pixel).
struct PlaneSize {
  int32_t samples;   // pixels for plane 0, chroma samples for planes 1 and 2
  int32_t rowBytes;  // bytes of one row
  int32_t rows;
};
bool IsKnownFormat(int32_t format);    // 5..17
int FormatPlaneCount(int32_t format);  // 3 for 13..17, else 1
PlaneSize FormatPlaneSize(int32_t format, int plane, int32_t width, int32_t height);
const char* FormatName(int32_t format);  // "XRGB8888", "YUV420Planar", ... or "?"

// How the rows of each plane are laid out in memory.
struct FrameSpacing {
  int32_t padding = 0;    // bytes added to every row beyond its row bytes
  int32_t misalign = 0;   // bytes by which each plane start is moved off the 16-byte grid
  bool bottomUp = false;  // top row at the highest address: negative pitch
};

// The pitch (signed, from one picture row to the row below) a plane gets with `spacing`.
ptrdiff_t PlanePitch(int32_t rowBytes, const FrameSpacing& spacing);

inline constexpr size_t kGuardBytes = 64;
inline constexpr uint8_t kGuardValue = 0xA5;

class Frame {
 public:
  Frame(int32_t format, int32_t width, int32_t height, FrameSpacing spacing = {});
  // Planes with exactly these pitches (negative for bottom-up), e.g. ones a filter asked for.
  Frame(int32_t format, int32_t width, int32_t height, const ptrdiff_t (&pitches)[3],
        int32_t misalign = 0);
  Frame(const Frame& other);  // deep copy, same pitches
  Frame& operator=(const Frame& other);
  Frame(Frame&&) noexcept = default;
  Frame& operator=(Frame&&) noexcept = default;

  int32_t format() const { return format_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int planeCount() const { return FormatPlaneCount(format_); }
  PlaneSize planeSize(int plane) const { return FormatPlaneSize(format_, plane, width_, height_); }

  // Top row of a plane and the signed step to the row below (null / 0 for missing planes).
  uint8_t* plane(int plane) { return planes_[plane].top; }
  const uint8_t* plane(int plane) const { return planes_[plane].top; }
  ptrdiff_t pitch(int plane) const { return planes_[plane].pitch; }

  uint8_t* Row(int plane, int32_t y);
  const uint8_t* Row(int plane, int32_t y) const;
  // Byte `column` of row y (column counts bytes, not pixels).
  uint8_t& At(int plane, int32_t column, int32_t y) { return Row(plane, y)[column]; }
  uint8_t At(int plane, int32_t column, int32_t y) const { return Row(plane, y)[column]; }
  // 32-bit pixel x of row y of an XRGB8888 frame (the word 0xXXRRGGBB).
  uint32_t Pixel32(int32_t x, int32_t y) const;
  void SetPixel32(int32_t x, int32_t y, uint32_t value);

  void Fill(uint8_t value);        // every picture byte of every plane
  void FillRandom(uint32_t seed);  // deterministic pseudo-random picture bytes
  void FillPlane(int plane, uint8_t value);
  // Picture bytes equal plane by plane (padding and guards are not compared); formats and sizes
  // must match too.
  bool SamePicture(const Frame& other) const;
  // Index of the first differing picture byte as (plane, column, y), for test messages; false
  // when the pictures are equal.
  bool FirstDifference(const Frame& other, int* plane, int32_t* column, int32_t* y) const;

  // Guard bytes before and after each plane, and the padding bytes at the end of every row,
  // still hold their fill values.
  bool GuardsIntact() const;
  bool PaddingIntact() const;

 private:
  struct PlaneStorage {
    std::vector<uint8_t> bytes;  // guard, rows, guard (+ alignment slack)
    uint8_t* top = nullptr;
    ptrdiff_t pitch = 0;
    size_t firstByte = 0;  // index in bytes of the lowest row's first byte
    size_t span = 0;       // bytes from the lowest row's start to the end of the highest row
  };
  void Allocate(const ptrdiff_t (&pitches)[3], int32_t misalign);
  void FixPointers(const Frame& from);

  int32_t format_;
  int32_t width_;
  int32_t height_;
  int32_t misalign_ = 0;
  PlaneStorage planes_[3];
};

}  // namespace tovra
