// The pixel formats the host numbers and how each lays out its planes: one table for the
// module's frame layouts and the substitute host's frame buffers and conversions. Header only,
// so that the host library uses it without linking module code.
#pragma once

#include <cstdint>

#include "platform/frame_records.h"

// How a row's bytes split into component streams: a byte's horizontal neighbour is the same
// component of the neighbouring pixel.
enum class ComponentLayout : uint8_t {
  Bytes,   // planar planes and Y8: every byte
  Rgb32,   // B G R X: 4 bytes apart
  Yuyv,    // Y0 U Y1 V: luma 2 bytes apart, chroma 4
  Uyvy,    // U Y0 V Y1: luma 2 bytes apart, chroma 4
  Packed,  // 16- and 24-bit RGB and code 12: only ever passed through
};
constexpr int kComponentLayouts = 4;  // the layouts a filter splits rows into

struct PixelFormatInfo {
  int32_t format;  // host code
  const char* name;
  int8_t planes;          // 1, or 3 (Y, Cb, Cr)
  int8_t pixelsPerGroup;  // plane 0 is stored in groups: pixel pairs in packed 4:2:2
  int8_t bytesPerGroup;
  int8_t chromaShiftX;  // log2 of the chroma subsampling of planes 1 and 2
  int8_t chromaShiftY;
  ComponentLayout components;
};

inline constexpr PixelFormatInfo kPixelFormats[] = {
    {XRGB1555, "XRGB1555", 1, 1, 2, 0, 0, ComponentLayout::Packed},
    {RGB565, "RGB565", 1, 1, 2, 0, 0, ComponentLayout::Packed},
    {RGB888, "RGB888", 1, 1, 3, 0, 0, ComponentLayout::Packed},
    {XRGB8888, "XRGB8888", 1, 1, 4, 0, 0, ComponentLayout::Rgb32},
    {Y8, "Y8", 1, 1, 1, 0, 0, ComponentLayout::Bytes},
    {UYVY, "UYVY", 1, 2, 4, 0, 0, ComponentLayout::Uyvy},
    {YUYV, "YUYV", 1, 2, 4, 0, 0, ComponentLayout::Yuyv},
    {UnhandledFormat12, "Format12", 1, 1, 4, 0, 0, ComponentLayout::Packed},
    {YUV444Planar, "YUV444Planar", 3, 1, 1, 0, 0, ComponentLayout::Bytes},
    {YUV422Planar, "YUV422Planar", 3, 1, 1, 1, 0, ComponentLayout::Bytes},
    {YUV420Planar, "YUV420Planar", 3, 1, 1, 1, 1, ComponentLayout::Bytes},
    {YUV411Planar, "YUV411Planar", 3, 1, 1, 2, 0, ComponentLayout::Bytes},
    {YUV410Planar, "YUV410Planar", 3, 1, 1, 2, 2, ComponentLayout::Bytes},
};

// The entry of a host code, or null for a code the table does not hold.
constexpr const PixelFormatInfo* FindPixelFormat(int32_t format) {
  for (const PixelFormatInfo& info : kPixelFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Geometry of one plane of a w x h frame (odd sizes round the chroma up).
struct PlaneShape {
  int32_t width;     // pixels for plane 0 (also packed), samples for chroma
  int32_t rowBytes;  // bytes of one row
  int32_t rows;
};

constexpr PlaneShape PlaneShapeOf(const PixelFormatInfo& info, int plane, int32_t width,
                                  int32_t height) {
  if (plane == 0) {
    const int32_t groups = (width + info.pixelsPerGroup - 1) / info.pixelsPerGroup;
    return {width, info.bytesPerGroup * groups, height};
  }
  if (plane < 0 || plane >= info.planes) return {0, 0, 0};
  const int32_t across = 1 << info.chromaShiftX, down = 1 << info.chromaShiftY;
  const int32_t samples = (width + across - 1) / across;
  const int32_t rows = (height + down - 1) / down;
  return {samples, samples, rows};
}
