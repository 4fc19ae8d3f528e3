// Host frames: plane geometry of every format, pitches of every spacing, addressing in picture
// coordinates, guards.
#include "host/frame_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace tovra {
namespace {

// One format with the plane sizes expected of it, each given as samples per row, bytes per row and
// rows.
struct GeometryCase {
  int32_t format;
  PlaneSize plane0;
  PlaneSize chroma;  // planes 1 and 2; zero for single-plane formats
};

// A 5 x 3 frame: odd sizes round the chroma up.
const GeometryCase kGeometry5x3[] = {
    {XRGB1555, {5, 10, 3}, {0, 0, 0}},    {RGB565, {5, 10, 3}, {0, 0, 0}},
    {RGB888, {5, 15, 3}, {0, 0, 0}},      {XRGB8888, {5, 20, 3}, {0, 0, 0}},
    {Y8, {5, 5, 3}, {0, 0, 0}},           {UYVY, {5, 12, 3}, {0, 0, 0}},
    {YUYV, {5, 12, 3}, {0, 0, 0}},        {UnhandledFormat12, {5, 20, 3}, {0, 0, 0}},
    {YUV444Planar, {5, 5, 3}, {5, 5, 3}}, {YUV422Planar, {5, 5, 3}, {3, 3, 3}},
    {YUV420Planar, {5, 5, 3}, {3, 3, 2}}, {YUV411Planar, {5, 5, 3}, {2, 2, 3}},
    {YUV410Planar, {5, 5, 3}, {2, 2, 1}},
};

// Used as a plain expression inside EXPECT_TRUE. EXPECT_EQ would compare inside gtest's own
// templates, where argument-dependent lookup does not search this unnamed namespace.
bool operator==(const PlaneSize& a, const PlaneSize& b) {
  return a.samples == b.samples && a.rowBytes == b.rowBytes && a.rows == b.rows;
}

TEST(FrameGeometry, EveryFormatOf5x3) {
  for (const GeometryCase& c : kGeometry5x3) {
    SCOPED_TRACE(FormatName(c.format));
    // Row bytes carry no alignment: five RGB888 pixels take 15 bytes. UYVY stores pixels in pairs
    // of 4 bytes, so five pixels round up to three pairs, 12 bytes.
    EXPECT_TRUE(FormatPlaneSize(c.format, 0, 5, 3) == c.plane0);
    // Planes 1 and 2 are asked for in single-plane formats too, and must then come back as all
    // zeros.
    EXPECT_TRUE(FormatPlaneSize(c.format, 1, 5, 3) == c.chroma);
    EXPECT_TRUE(FormatPlaneSize(c.format, 2, 5, 3) == c.chroma);
    EXPECT_EQ(FormatPlaneCount(c.format), c.chroma.rows > 0 ? 3 : 1);
  }
}

const FrameSpacing kSpacings[] = {
    {},                             // packed rows
    {.padding = 13},                // padded
    {.padding = 3, .misalign = 5},  // off the 16-byte grid
    {.bottomUp = true},             // negative pitch
    {.padding = 7, .misalign = 1, .bottomUp = true},
};

TEST(Frame, PlanesFollowTheSpacingAndRowsGoDownThePicture) {
  for (const GeometryCase& c : kGeometry5x3) {
    for (const FrameSpacing& spacing : kSpacings) {
      SCOPED_TRACE(::testing::Message()
                   << FormatName(c.format) << " padding " << spacing.padding << " misalign "
                   << spacing.misalign << " bottomUp " << spacing.bottomUp);
      Frame frame(c.format, 5, 3, spacing);
      for (int p = 0; p < frame.planeCount(); ++p) {
        const PlaneSize size = frame.planeSize(p);
        // Padding is added to the bytes of each plane separately, so a 3-byte chroma row with 13
        // bytes of padding steps by 16 while its 5-byte luma row steps by 18.
        const ptrdiff_t step = size.rowBytes + spacing.padding;
        EXPECT_EQ(frame.pitch(p), spacing.bottomUp ? -step : step);
        // The plane pointer names the top picture row in both memory orders; with a negative pitch
        // that is the highest row in memory.
        EXPECT_EQ(frame.Row(p, 0), frame.plane(p));
        EXPECT_EQ(frame.Row(p, size.rows - 1), frame.plane(p) + frame.pitch(p) * (size.rows - 1));
        // The lowest row in memory sits `misalign` bytes past a 16-byte boundary.
        const uint8_t* lowest = spacing.bottomUp ? frame.Row(p, size.rows - 1) : frame.Row(p, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(lowest) % 16,
                  static_cast<uintptr_t>(spacing.misalign));
      }
      // Filling must touch picture bytes only, so the guards and the padding have to survive it
      // for every format and spacing.
      frame.FillRandom(3);
      EXPECT_TRUE(frame.GuardsIntact());
      EXPECT_TRUE(frame.PaddingIntact());
    }
  }
}

TEST(Frame, GuardsCatchWritesJustOutsideEveryPlane) {
  for (bool bottomUp : {false, true}) {
    for (int p = 0; p < 3; ++p) {
      for (int side : {0, 1}) {
        // A new frame for each case, because a guard damaged once would make every later check
        // fail for the wrong reason.
        Frame frame(YUV420Planar, 6, 4, FrameSpacing{.bottomUp = bottomUp});
        const PlaneSize size = frame.planeSize(p);
        uint8_t* lowest = bottomUp ? frame.Row(p, size.rows - 1) : frame.Row(p, 0);
        uint8_t* highest = bottomUp ? frame.Row(p, 0) : frame.Row(p, size.rows - 1);
        if (side == 0) {
          // The byte just before the plane's first byte in memory.
          lowest[-1] = 0;
        } else {
          // The byte just after the plane's last one. The rows have no padding here, so it belongs
          // to the guard.
          highest[size.rowBytes] = 0;
        }
        EXPECT_FALSE(frame.GuardsIntact()) << "plane " << p << " side " << side;
      }
    }
  }
  Frame padded(XRGB8888, 2, 2, FrameSpacing{.padding = 4});
  // Two pixels take 8 bytes, so byte 8 is the first padding byte of the top row. Writing there
  // must count against the padding and not against the guards.
  padded.Row(0, 0)[8] = 0;
  EXPECT_TRUE(padded.GuardsIntact());
  EXPECT_FALSE(padded.PaddingIntact());
}

TEST(Frame, PixelsAndComparisonIgnorePitch) {
  Frame topDown(XRGB8888, 4, 3, FrameSpacing{.padding = 8});
  Frame bottomUp(XRGB8888, 4, 3, FrameSpacing{.misalign = 3, .bottomUp = true});
  // Pixel 1 covers byte columns 4 to 7, since At counts bytes and not pixels.
  topDown.SetPixel32(1, 2, 0x80402010u);
  EXPECT_EQ(topDown.At(0, 4, 2), 0x10);  // B, G, R, X in memory
  EXPECT_EQ(topDown.At(0, 7, 2), 0x80);
  EXPECT_FALSE(topDown.SamePicture(bottomUp));
  bottomUp.SetPixel32(1, 2, 0x80402010u);
  EXPECT_TRUE(topDown.SamePicture(bottomUp));
  int plane = 0;
  int32_t column = 0, y = 0;
  // Byte column 13 is the second byte of pixel 3. The difference below is reported in the same
  // byte units.
  bottomUp.At(0, 13, 1) = 1;
  ASSERT_TRUE(topDown.FirstDifference(bottomUp, &plane, &column, &y));
  EXPECT_EQ(plane, 0);
  EXPECT_EQ(column, 13);
  EXPECT_EQ(y, 1);
  // Frames of different size are never the same picture, here 3 rows against 2.
  EXPECT_FALSE(topDown.SamePicture(Frame(XRGB8888, 4, 2)));
  // The rows are 0 to 2 and plane 0 is the only one, so both calls are one step past the end.
  EXPECT_THROW(topDown.Row(0, 3), std::out_of_range);
  EXPECT_THROW(topDown.Row(1, 0), std::out_of_range);
}

TEST(Frame, CopiesKeepPitchesAlignmentAndPicture) {
  Frame original(YUV422Planar, 7, 5, FrameSpacing{.padding = 5, .misalign = 9, .bottomUp = true});
  original.FillRandom(11);
  const Frame copy = original;
  EXPECT_TRUE(copy.SamePicture(original));
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(copy.pitch(p), original.pitch(p));
    EXPECT_NE(copy.plane(p), original.plane(p));
    // Row 4 is the bottom row and thus the lowest in memory. The copy has its own storage, so it
    // must place the planes anew to keep the 9 bytes past the 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.Row(p, 4)) % 16, 9u);
  }
  EXPECT_TRUE(copy.GuardsIntact());
  EXPECT_TRUE(copy.PaddingIntact());
}

TEST(Frame, EmptyFramesAndBadPitches) {
  // With no rows there is no last row to start from, a case that bottom-up addressing has to
  // survive.
  Frame empty(YUV420Planar, 0, 0, FrameSpacing{.bottomUp = true});
  EXPECT_TRUE(empty.GuardsIntact());
  EXPECT_TRUE(empty.SamePicture(Frame(YUV420Planar, 0, 0)));
  // A row of five 4-byte pixels needs 20 bytes, so a pitch of 19 would make rows overlap. The
  // array holds one pitch for each possible plane.
  const ptrdiff_t tooShort[3] = {19, 0, 0};
  EXPECT_THROW(Frame(XRGB8888, 5, 3, tooShort), std::invalid_argument);
  EXPECT_THROW(Frame(XRGB8888, -1, 3), std::invalid_argument);
}

}  // namespace
}  // namespace tovra
