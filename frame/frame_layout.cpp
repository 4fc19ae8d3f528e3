/*
 * Translates between host pixel formats and the module's modes, and derives plane sizes, pitches
 * and pointers from them. Host version 12 is the dividing line: below it there is one legacy RGB
 * bitmap, from it on a pixmap with up to three planes. FillFrameLayout gathers the geometry
 * without pointers; PlanesOf and BottomUpPlanesOf give the pointers of one frame.
 */
#include "frame/frame_layout.h"

namespace {

// The host format of each mode, in mode order; the legacy bitmap holds 32-bit RGB.
constexpr int32_t kFormatOfMode[] = {
    XRGB8888,     XRGB8888,     YUYV,         UYVY,         YUV444Planar,
    YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar, Y8};

// The lookup result is dereferenced unchecked, so every format in kFormatOfMode must be known to
// FindPixelFormat.
const PixelFormatInfo& InfoOf(VideoMode mode) { return *FindPixelFormat(FormatFromMode(mode)); }

}  // namespace

VideoMode ModeFromFormat(int32_t format) {
  // Starts at 1 because entry 0 is XRGB8888 as well; starting at 0 would report that format as
  // ModeLegacyRgb32, the answer for unhandled formats.
  for (uint8_t mode = ModeXRGB8888; mode <= ModeY8; ++mode)
    if (kFormatOfMode[mode] == format) return static_cast<VideoMode>(mode);
  return ModeLegacyRgb32;
}

int32_t FormatFromMode(VideoMode mode) { return mode <= ModeY8 ? kFormatOfMode[mode] : XRGB8888; }

// Relies on the enum's order: the planar modes and Y8 are numbered 4 to 9, after the packed ones.
bool IsPlanarOrY8(VideoMode mode) { return mode >= ModeYUV444Planar; }

// 1 or 3, in a form the compiler can bound when it indexes arrays of three planes.
int PlaneCount(VideoMode mode) { return InfoOf(mode).planes == 3 ? 3 : 1; }

PlaneShape PlaneGeometry(VideoMode mode, int plane, int32_t w, int32_t h) {
  if (plane > 2) return {0, 0, 0};
  return PlaneShapeOf(InfoOf(mode), plane, w, h);
}

namespace {

// A size set by a script (a huge border) can make a plane of 2^31 bytes or more, which no frame
// of the 32-bit host has: the product wraps around as that host's arithmetic does, instead of
// overflowing.
int32_t WrappedProduct(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

PictureLayout LegacyPicture(const FrameBitmap& bitmap) {
  PictureLayout p{};
  p.width[0] = bitmap.w;
  p.height[0] = bitmap.h;
  p.pitch[0] = bitmap.pitch;
  p.modulo[0] = bitmap.modulo;
  // Four bytes per pixel: 640 by 480 gives 1228800.
  p.size[0] = WrappedProduct(WrappedProduct(4, bitmap.w), bitmap.h);
  return p;
}

PictureLayout PixmapPicture(const Pixmap& pixmap, VideoMode mode, RowWalk walk) {
  PictureLayout p{};
  const ptrdiff_t pitches[3] = {pixmap.pitch, pixmap.pitch2, pixmap.pitch3};
  for (int plane = 0; plane < PlaneCount(mode); ++plane) {
    const PlaneShape shape = PlaneGeometry(mode, plane, pixmap.w, pixmap.h);
    const auto pitch = static_cast<int32_t>(pitches[plane]);
    p.width[plane] = shape.width;
    p.height[plane] = shape.rows;
    p.pitch[plane] = walk == RowWalk::BottomUp ? -pitch : pitch;
    // The modulo is what remains to add after walking one row. With pitch 1024 and 720 row bytes
    // it is 304 in buffer order, and -1024 - 720 = -1744 from the bottom up.
    p.modulo[plane] = p.pitch[plane] - shape.rowBytes;
    p.size[plane] = WrappedProduct(shape.rowBytes, shape.rows);
  }
  return p;
}

}  // namespace

FrameLayout FillFrameLayout(const FilterActivation& activation, int32_t hostApiVersion,
                            RowWalk walk) {
  FrameLayout layout{};
  // The modes stay 0, ModeLegacyRgb32, from the zeroed layout. `walk` has no effect here, since
  // the legacy bitmap already starts at its bottom row.
  if (hostApiVersion < 12) {
    layout.source = LegacyPicture(*activation.source);
    layout.destination = LegacyPicture(*activation.destination);
    return layout;
  }
  const Pixmap& source = *activation.source->pixmap;
  const Pixmap& destination = *activation.destination->pixmap;
  const VideoMode sourceMode = ModeFromFormat(source.format);
  const VideoMode destinationMode = ModeFromFormat(destination.format);
  layout.workMode = sourceMode;
  layout.sourceMode = sourceMode;
  layout.destinationMode = destinationMode;
  layout.source = PixmapPicture(source, sourceMode, walk);
  layout.destination = PixmapPicture(destination, destinationMode, walk);
  return layout;
}

FramePlanes PlanesOf(const FrameBitmap& bitmap, int32_t hostApiVersion) {
  FramePlanes planes{};
  if (hostApiVersion < 12) {
    // Planes 1 and 2 keep null pointers and zero pitches.
    planes.data[0] = reinterpret_cast<uint8_t*>(bitmap.data);
    planes.pitch[0] = bitmap.pitch;
    return planes;
  }
  const Pixmap& pixmap = *bitmap.pixmap;
  planes.data[0] = static_cast<uint8_t*>(pixmap.data);
  planes.data[1] = static_cast<uint8_t*>(pixmap.data2);
  planes.data[2] = static_cast<uint8_t*>(pixmap.data3);
  planes.pitch[0] = pixmap.pitch;
  planes.pitch[1] = pixmap.pitch2;
  planes.pitch[2] = pixmap.pitch3;
  return planes;
}

FramePlanes BottomUpPlanesOf(const FrameBitmap& bitmap, int32_t hostApiVersion, VideoMode mode) {
  FramePlanes planes = PlanesOf(bitmap, hostApiVersion);
  if (hostApiVersion < 12) return planes;  // already the bottom row, pitch upward
  const Pixmap& pixmap = *bitmap.pixmap;
  // The row counts come from `mode`, so it must match the pixmap's format.
  for (int plane = 0; plane < PlaneCount(mode); ++plane) {
    const int32_t rows = PlaneGeometry(mode, plane, pixmap.w, pixmap.h).rows;
    // With 480 rows and pitch 1024 the pointer moves 479 * 1024 = 490496 bytes, to the last row.
    // This must happen before the pitch is negated.
    if (planes.data[plane] != nullptr && rows > 0)
      planes.data[plane] += planes.pitch[plane] * (rows - 1);
    planes.pitch[plane] = -planes.pitch[plane];
  }
  return planes;
}
