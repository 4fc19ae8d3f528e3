// FillFrameLayout and the per-frame plane walkers, fed with records the substitute host builds
// for every format and pitch.
#include "frame/frame_layout.h"

#include <gtest/gtest.h>

#include "host/frame_binding.h"
#include "host/frame_buffer.h"

namespace {

using tovra::BindFrame;
using tovra::BitmapRecords;
using tovra::DescribeFrames;
using tovra::Frame;
using tovra::FrameSpacing;
using tovra::PitchesOf;
using tovra::StreamFormat;

// Geometry of a 5 x 3 frame per format: mode, plane 0 row bytes, chroma samples x rows.
struct LayoutCase {
  int32_t format;
  VideoMode mode;
  int32_t rowBytes0;
  int32_t chromaWidth;
  // 0 marks a format with a single plane.
  int32_t chromaRows;
};
// Partial groups of samples are rounded up. At width 5 the packed 4:2:2 formats need three pixel
// pairs of 4 bytes, which makes 12. The 4:2:0 chroma is 3 x 2, and 4:1:0, a quarter each way, is 2
// x 1.
const LayoutCase kCases5x3[] = {
    {XRGB8888, ModeXRGB8888, 20, 0, 0},
    {Y8, ModeY8, 5, 0, 0},
    {UYVY, ModeUYVY, 12, 0, 0},
    {YUYV, ModeYUYV, 12, 0, 0},
    {YUV444Planar, ModeYUV444Planar, 5, 5, 3},
    {YUV422Planar, ModeYUV422Planar, 5, 3, 3},
    {YUV420Planar, ModeYUV420Planar, 5, 3, 2},
    {YUV411Planar, ModeYUV411Planar, 5, 2, 3},
    {YUV410Planar, ModeYUV410Planar, 5, 2, 1},
};

const FrameSpacing kSpacings[] = {
    {},
    {.padding = 9},
    {.padding = 1, .misalign = 3},
    {.bottomUp = true},
    {.padding = 6, .misalign = 5, .bottomUp = true},
};

// Source and destination records of one activation, both describing `frame`'s layout.
struct Records {
  // The activation points at these two members, so a Records object must stay where it was built;
  // a copy would still point into the first one.
  BitmapRecords source;
  BitmapRecords destination;
  FilterActivation activation{};

  Records(Frame& frame, int32_t version) {
    const StreamFormat stream{
        .format = frame.format(), .width = frame.width(), .height = frame.height()};
    DescribeFrames(source, stream, PitchesOf(frame), version);
    DescribeFrames(destination, stream, PitchesOf(frame), version);
    // The same frame backs both records, which is why the tests expect the same geometry from
    // source and destination.
    BindFrame(source, frame, version);
    BindFrame(destination, frame, version);
    activation.source = &source.bitmap;
    activation.destination = &destination.bitmap;
  }
};

// Checks one picture of the layout against the table and the frame. With negated set, the pitch
// must have the opposite sign to the frame's own.
void ExpectPicture(const PictureLayout& p, const LayoutCase& c, const Frame& frame, bool negated) {
  EXPECT_EQ(p.width[0], 5);
  EXPECT_EQ(p.height[0], 3);
  const int planes = c.chromaRows > 0 ? 3 : 1;
  for (int plane = 0; plane < 3; ++plane) {
    SCOPED_TRACE(plane);
    // The layout holds geometry only; row addresses come for each frame from PlanesOf and
    // BottomUpPlanesOf.
    EXPECT_EQ(p.data[plane], nullptr);
    if (plane >= planes) {
      EXPECT_EQ(p.width[plane], 0);
      EXPECT_EQ(p.height[plane], 0);
      EXPECT_EQ(p.pitch[plane], 0);
      EXPECT_EQ(p.modulo[plane], 0);
      EXPECT_EQ(p.size[plane], 0);
      continue;
    }
    const int32_t rowBytes = plane == 0 ? c.rowBytes0 : c.chromaWidth;
    const int32_t rows = plane == 0 ? 3 : c.chromaRows;
    const auto pitch = static_cast<int32_t>(negated ? -frame.pitch(plane) : frame.pitch(plane));
    if (plane > 0) {
      EXPECT_EQ(p.width[plane], c.chromaWidth);
      EXPECT_EQ(p.height[plane], c.chromaRows);
    }
    EXPECT_EQ(p.pitch[plane], pitch);
    // The modulo leads from the end of one row to the start of the next. An XRGB8888 row of 20
    // bytes with 9 of padding has pitch 29 and modulo 9; walked upward, these are -29 and -49.
    EXPECT_EQ(p.modulo[plane], pitch - rowBytes);
    // Counts picture bytes without padding: 20 x 3 = 60 for XRGB8888 at any pitch.
    EXPECT_EQ(p.size[plane], rowBytes * rows);
  }
}

TEST(FillFrameLayout, EveryFormatAndPitchFromHost12) {
  for (const LayoutCase& c : kCases5x3) {
    for (const FrameSpacing& spacing : kSpacings) {
      for (RowWalk walk : {RowWalk::BufferOrder, RowWalk::BottomUp}) {
        SCOPED_TRACE(::testing::Message()
                     << tovra::FormatName(c.format) << " padding " << spacing.padding
                     << " bottomUp " << spacing.bottomUp << " walk "
                     << (walk == RowWalk::BottomUp ? "bottom-up" : "buffer order"));
        Frame frame(c.format, 5, 3, spacing);
        Records records(frame, 12);
        const FrameLayout layout = FillFrameLayout(records.activation, 12, walk);
        EXPECT_EQ(layout.workMode, c.mode);
        EXPECT_EQ(layout.sourceMode, c.mode);
        EXPECT_EQ(layout.destinationMode, c.mode);
        ExpectPicture(layout.source, c, frame, walk == RowWalk::BottomUp);
        ExpectPicture(layout.destination, c, frame, walk == RowWalk::BottomUp);
      }
    }
  }
}

// These formats still get a layout, but one with the legacy mode and nothing beyond plane 0.
TEST(FillFrameLayout, FormatsNoFilterWalksAreMode0) {
  for (int32_t format : {XRGB1555, RGB565, RGB888, UnhandledFormat12}) {
    Frame frame(format, 4, 2);
    Records records(frame, 14);
    const FrameLayout layout = FillFrameLayout(records.activation, 14, RowWalk::BufferOrder);
    EXPECT_EQ(layout.sourceMode, ModeLegacyRgb32) << format;
    EXPECT_EQ(layout.source.size[1], 0) << format;
  }
}

TEST(FillFrameLayout, Host11SeesOnlyTheLegacyBitmap) {
  for (const FrameSpacing& spacing : kSpacings) {
    Frame frame(XRGB8888, 5, 3, spacing);
    Records records(frame, 11);
    // The requested walk makes no difference on this host: both give the negated pitch, and with
    // tight rows of 20 bytes a modulo of -20 - 20 = -40.
    for (RowWalk walk : {RowWalk::BufferOrder, RowWalk::BottomUp}) {
      const FrameLayout layout = FillFrameLayout(records.activation, 11, walk);
      EXPECT_EQ(layout.workMode, 0);
      EXPECT_EQ(layout.sourceMode, 0);
      EXPECT_EQ(layout.destinationMode, 0);
      for (const PictureLayout* p : {&layout.source, &layout.destination}) {
        EXPECT_EQ(p->width[0], 5);
        EXPECT_EQ(p->height[0], 3);
        EXPECT_EQ(p->pitch[0], -frame.pitch(0));  // the legacy pitch runs upward
        EXPECT_EQ(p->modulo[0], -frame.pitch(0) - 20);
        EXPECT_EQ(p->size[0], 60);
        for (int plane = 1; plane < 3; ++plane) {
          EXPECT_EQ(p->width[plane], 0);
          EXPECT_EQ(p->height[plane], 0);
          EXPECT_EQ(p->pitch[plane], 0);
          EXPECT_EQ(p->size[plane], 0);
        }
      }
    }
  }
}

TEST(FramePlanes, BufferOrderAndBottomUpWalksOfEveryPlane) {
  for (const LayoutCase& c : kCases5x3) {
    for (const FrameSpacing& spacing : kSpacings) {
      SCOPED_TRACE(::testing::Message()
                   << tovra::FormatName(c.format) << " bottomUp " << spacing.bottomUp);
      Frame frame(c.format, 5, 3, spacing);
      Records records(frame, 12);
      const FramePlanes top = PlanesOf(records.source.bitmap, 12);
      const FramePlanes bottom = BottomUpPlanesOf(records.source.bitmap, 12, c.mode);
      for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int32_t rows = frame.planeSize(plane).rows;
        EXPECT_EQ(top.data[plane], frame.Row(plane, 0));
        EXPECT_EQ(top.pitch[plane], frame.pitch(plane));
        // Each plane starts from its own last row: on a 5 x 3 frame in 4:2:0 that is row 2 for
        // luma but row 1 for chroma.
        EXPECT_EQ(bottom.data[plane], frame.Row(plane, rows - 1));
        EXPECT_EQ(bottom.pitch[plane], -frame.pitch(plane));
      }
    }
  }
  // Below 12 both walkers start at the legacy bitmap's bottom row and go up.
  Frame legacy(XRGB8888, 5, 3, FrameSpacing{.padding = 4, .bottomUp = true});
  // Rows take 5 x 4 + 4 = 24 bytes. A bottom-up frame has a negative pitch of its own, so the
  // upward walk comes out as +24.
  Records records(legacy, 11);
  for (const FramePlanes& planes : {PlanesOf(records.source.bitmap, 11),
                                    BottomUpPlanesOf(records.source.bitmap, 11, ModeLegacyRgb32)}) {
    EXPECT_EQ(planes.data[0], legacy.Row(0, 2));
    EXPECT_EQ(planes.pitch[0], 24);
    EXPECT_EQ(planes.data[1], nullptr);
  }
}

// Compares two separate calculations of the same geometry. Widths and heights that are not
// multiples of the chroma step test the rounding, and planes a format does not have must match as
// well.
TEST(PlaneGeometry, MatchesTheHostGeometryForOddSizes) {
  for (const LayoutCase& c : kCases5x3) {
    for (int32_t w : {1, 2, 3, 5, 8, 13}) {
      for (int32_t h : {1, 2, 3, 4, 7}) {
        for (int plane = 0; plane < 3; ++plane) {
          const PlaneShape mine = PlaneGeometry(c.mode, plane, w, h);
          const tovra::PlaneSize host = tovra::FormatPlaneSize(c.format, plane, w, h);
          EXPECT_EQ(mine.width, host.samples) << c.format << " " << w << "x" << h << " " << plane;
          EXPECT_EQ(mine.rowBytes, host.rowBytes);
          EXPECT_EQ(mine.rows, host.rows);
        }
      }
    }
  }
}

}  // namespace

// A script can ask a filter for a picture of 2^32 bytes or more (Add Border with huge borders):
// the plane sizes wrap around as on the 32-bit host, without overflowing.
TEST(FillFrameLayout, PlaneSizesOfHugePicturesWrapAround) {
  const StreamFormat stream{.format = XRGB8888, .width = 65546, .height = 65725};
  // Unsigned arithmetic wraps by definition, so this is the expected value: 4 x 65546 x 65725 =
  // 17232043400, and taking away four times 2^32 leaves 52174216.
  const uint32_t wrapped = 4u * 65546u * 65725u;
  for (int32_t version : {11, 12}) {
    BitmapRecords source, destination;
    // The pitches of a 1 x 1 picture are enough, since only the size is checked. No Frame is
    // created or bound, so the test never needs memory for the huge picture.
    const tovra::PlanePitches pitches = tovra::PitchesFor(XRGB8888, 1, 1, FrameSpacing{});
    DescribeFrames(source, stream, pitches, version);
    DescribeFrames(destination, stream, pitches, version);
    FilterActivation activation{};
    activation.source = &source.bitmap;
    activation.destination = &destination.bitmap;
    const FrameLayout layout = FillFrameLayout(activation, version, RowWalk::BufferOrder);
    // The size field is signed, so it is compared through its unsigned value.
    EXPECT_EQ(static_cast<uint32_t>(layout.destination.size[0]), wrapped) << version;
  }
}
