// Pixel layouts and the per-instance cache of plane geometry that each filter's Start fills.
#pragma once

#include <cstdint>

#include "platform/pixel_formats.h"
#include "platform/plugin_records.h"

// The module's own numbering of layouts.
enum VideoMode : uint8_t {
  ModeLegacyRgb32 = 0,  // also: a format the filter does not handle
  ModeXRGB8888 = 1,
  ModeYUYV = 2,
  ModeUYVY = 3,
  ModeYUV444Planar = 4,
  ModeYUV422Planar = 5,
  ModeYUV420Planar = 6,
  ModeYUV411Planar = 7,
  ModeYUV410Planar = 8,
  ModeY8 = 9,
};

VideoMode ModeFromFormat(int32_t format);
int32_t FormatFromMode(VideoMode mode);  // ModeLegacyRgb32 gives XRGB8888
int PlaneCount(VideoMode mode);          // 1 or 3
bool IsPlanarOrY8(VideoMode mode);

PlaneShape PlaneGeometry(VideoMode mode, int plane, int32_t width, int32_t height);

// Cached geometry of one picture; arrays are indexed by plane (0 = Y or packed, 1 = Cb, 2 = Cr).
struct PictureLayout {
  uint8_t* data[3];
  int32_t width[3];
  int32_t height[3];
  int32_t pitch[3];
  int32_t modulo[3];
  int32_t size[3];
};

struct FrameLayout {
  uint8_t workMode;
  uint8_t sourceMode;
  uint8_t destinationMode;
  PictureLayout source;
  PictureLayout destination;
};

enum class RowWalk { BufferOrder, BottomUp };

// Fills a FrameLayout from the activation's bitmaps (below host 12) or pixmaps (from 12). With
// RowWalk::BottomUp the pixmap pitches are stored negated. Plane pointers are left null.
FrameLayout FillFrameLayout(const FilterActivation& activation, int32_t hostApiVersion,
                            RowWalk walk);

// Plane pointers and pitches of one frame as Run sees it, in buffer order (the legacy bitmap's
// plane 0 is its bottom row; a pixmap's planes start at their top rows).
struct FramePlanes {
  uint8_t* data[3];
  ptrdiff_t pitch[3];
};
FramePlanes PlanesOf(const FrameBitmap& bitmap, int32_t hostApiVersion);
// The same planes walked from the bottom row of the picture upward.
FramePlanes BottomUpPlanesOf(const FrameBitmap& bitmap, int32_t hostApiVersion, VideoMode mode);
