/*
 * Moves samples between a frame in its own layout and channel planes whose rows follow each other
 * without gaps. The mode selects one of three paths: 32-bit RGB, packed 4:2:2, or formats that
 * already have one plane per channel. Splitting covers the first two, merging all three, since
 * filtered planes go back into the frame in either case. ChannelGeometry gives the sizes that the
 * row offsets in both directions agree with, so callers must allocate their planes from it.
 */
#include "filters/noise/channel_planes.h"

#include <cstring>

namespace {

bool IsRgb(VideoMode mode) { return mode == ModeLegacyRgb32 || mode == ModeXRGB8888; }

// Packed 4:2:2 byte positions of Y0, U, Y1, V in a pixel pair.
struct PairOrder {
  int y0, u, y1, v;
};
// Serves reading and writing alike, so a split followed by a merge puts each byte back where it
// came from.
PairOrder OrderOf(VideoMode mode) {
  return mode == ModeUYVY ? PairOrder{1, 0, 3, 2} : PairOrder{0, 1, 2, 3};
}

// Clears the lowest bit for field work: 5 rows become 4, two for each field, and 4 stay 4.
int32_t RowsOf(int32_t height, bool fieldsOnly) { return fieldsOnly ? height & ~1 : height; }

uint8_t* RowOf(const FramePlanes& frame, int plane, int32_t y) {
  return frame.data[plane] + frame.pitch[plane] * y;
}

}  // namespace

int ChannelCount(VideoMode mode) { return mode == ModeY8 ? 1 : 3; }

bool SplitNeeded(VideoMode mode) { return !IsPlanarOrY8(mode); }

ChannelSize ChannelGeometry(VideoMode mode, int channel, int32_t w, int32_t h) {
  if (channel < 0 || channel >= ChannelCount(mode)) return {0, 0};
  if (IsRgb(mode)) return {w, h};
  if (mode == ModeYUYV || mode == ModeUYVY) {
    // An odd width still fills a whole pair: w = 5 gives 3 pairs, so luma is 6 wide, one more than
    // the picture, and U and V are 3 wide.
    const int32_t pairs = (w + 1) / 2;
    return {channel == 0 ? 2 * pairs : pairs, h};
  }
  const PlaneShape shape = PlaneGeometry(mode, channel, w, h);
  return {shape.width, shape.rows};
}

void SplitChannels(VideoMode mode, const FramePlanes& frame, int32_t w, int32_t h,
                   const ChannelSet& channels) {
  if (IsRgb(mode)) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* in = RowOf(frame, 0, y);
      // The cast comes before the multiplication because y * w can pass the 32-bit range in a very
      // large frame.
      uint8_t* r = channels.plane[0] + static_cast<ptrdiff_t>(y) * w;
      uint8_t* g = channels.plane[1] + static_cast<ptrdiff_t>(y) * w;
      uint8_t* b = channels.plane[2] + static_cast<ptrdiff_t>(y) * w;
      for (int32_t x = 0; x < w; ++x, in += 4) {
        // Bytes lie in memory as B, G, R and a fourth that is dropped, while the channels count R,
        // G, B.
        b[x] = in[0];
        g[x] = in[1];
        r[x] = in[2];
      }
    }
    return;
  }
  // Every mode that is not RGB is read as packed 4:2:2 from here on, so call this only where
  // SplitNeeded is true.
  const PairOrder order = OrderOf(mode);
  const int32_t pairs = (w + 1) / 2;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = RowOf(frame, 0, y);
    uint8_t* luma = channels.plane[0] + static_cast<ptrdiff_t>(y) * 2 * pairs;
    uint8_t* u = channels.plane[1] + static_cast<ptrdiff_t>(y) * pairs;
    uint8_t* v = channels.plane[2] + static_cast<ptrdiff_t>(y) * pairs;
    for (int32_t x = 0; x < pairs; ++x, in += 4) {
      luma[2 * x] = in[order.y0];
      luma[2 * x + 1] = in[order.y1];
      u[x] = in[order.u];
      v[x] = in[order.v];
    }
  }
}

void MergeChannels(VideoMode mode, const ChannelSet& channels, const FramePlanes& frame, int32_t w,
                   int32_t h, bool fieldsOnly) {
  if (IsRgb(mode)) {
    const int32_t rows = RowsOf(h, fieldsOnly);
    for (int32_t y = 0; y < rows; ++y) {
      uint8_t* out = RowOf(frame, 0, y);
      const uint8_t* r = channels.plane[0] + static_cast<ptrdiff_t>(y) * w;
      const uint8_t* g = channels.plane[1] + static_cast<ptrdiff_t>(y) * w;
      const uint8_t* b = channels.plane[2] + static_cast<ptrdiff_t>(y) * w;
      for (int32_t x = 0; x < w; ++x, out += 4) {
        out[0] = b[x];
        out[1] = g[x];
        out[2] = r[x];
        out[3] = 0;
      }
    }
    return;
  }
  if (mode == ModeYUYV || mode == ModeUYVY) {
    const PairOrder order = OrderOf(mode);
    const int32_t pairs = (w + 1) / 2;
    const int32_t rows = RowsOf(h, fieldsOnly);
    for (int32_t y = 0; y < rows; ++y) {
      uint8_t* out = RowOf(frame, 0, y);
      const uint8_t* luma = channels.plane[0] + static_cast<ptrdiff_t>(y) * 2 * pairs;
      const uint8_t* u = channels.plane[1] + static_cast<ptrdiff_t>(y) * pairs;
      const uint8_t* v = channels.plane[2] + static_cast<ptrdiff_t>(y) * pairs;
      for (int32_t x = 0; x < pairs; ++x, out += 4) {
        out[order.y0] = luma[2 * x];
        out[order.y1] = luma[2 * x + 1];
        out[order.u] = u[x];
        out[order.v] = v[x];
      }
    }
    return;
  }
  for (int c = 0; c < ChannelCount(mode); ++c) {
    const ChannelSize size = ChannelGeometry(mode, c, w, h);
    // Rounded on the plane's own height: a plane of 3 rows gives up its last one even if luma has
    // an even 6.
    const int32_t rows = RowsOf(size.height, fieldsOnly);
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(RowOf(frame, c, y), channels.plane[c] + static_cast<ptrdiff_t>(y) * size.width,
                  static_cast<size_t>(size.width));
  }
}
