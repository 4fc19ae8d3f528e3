// The host's frame records: legacy bottom-up bitmap below host 12, pixmap and layout from 12.
#include "host/frame_binding.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

// Uses the same 5 x 3 picture in both memory orders. The record must start at the bottom row each
// time, and only the sign of the pitch may differ.
TEST(FrameBinding, LegacyHostSeesABottomUpBitmapOnly) {
  for (bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp);
    Frame frame(XRGB8888, 5, 3, FrameSpacing{.padding = 4, .bottomUp = bottomUp});
    BitmapRecords records;
    const StreamFormat stream{.width = 5, .height = 3, .frameCount = 9, .offset = 77};
    // Describing comes first and sets the stream fields; binding then fills in the address of an
    // actual frame.
    DescribeFrames(records, stream, PitchesOf(frame), 11);
    BindFrame(records, frame, 11);
    const FrameBitmap& b = records.bitmap;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.data), frame.Row(0, 2));  // the bottom row
    // A row is 5 * 4 + 4 = 24 bytes. In a bottom-up frame the next row up the picture lies 24
    // bytes later in memory, in a top-down frame 24 bytes earlier.
    EXPECT_EQ(b.pitch, bottomUp ? 24 : -24);                         // going up
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.data) + b.pitch * 2, frame.Row(0, 0));
    EXPECT_EQ(b.depth, 32);
    EXPECT_EQ(b.w, 5);
    EXPECT_EQ(b.h, 3);
    // Modulo is the pitch less the 20 picture bytes of a row: 4 for the bottom-up frame and -44
    // for the top-down one.
    EXPECT_EQ(b.modulo, b.pitch - 20);
    EXPECT_EQ(b.offset, 77u);
    EXPECT_EQ(b.layout, nullptr);
    EXPECT_EQ(b.pixmap, nullptr);
    // Stays 0 although the stream has 9 frames, because host 11 is not given the newer fields.
    EXPECT_EQ(b.frameCount, 0);
    EXPECT_EQ(b.frameRateNumerator, 0u);
  }
}

TEST(FrameBinding, PixmapHostDescribesEveryPlane) {
  Frame frame(YUV420Planar, 5, 3, FrameSpacing{.padding = 2, .misalign = 1, .bottomUp = true});
  BitmapRecords records;
  const StreamFormat stream{.format = YUV420Planar,
                            .width = 5,
                            .height = 3,
                            .frameRateNumerator = 25,
                            .frameRateDenominator = 1,
                            .frameCount = 1234};
  DescribeFrames(records, stream, PitchesOf(frame), 12);
  const FrameBitmap& b = records.bitmap;
  // The bitmap points at the layout and pixmap inside the same records object, so that object must
  // stay in place while the bitmap is used.
  ASSERT_EQ(b.layout, &records.layout);
  ASSERT_EQ(b.pixmap, &records.pixmap);
  EXPECT_EQ(records.pixmap.data, nullptr);  // no buffers before Run
  EXPECT_EQ(records.layout.format, YUV420Planar);
  EXPECT_EQ(records.layout.w, 5);
  EXPECT_EQ(records.layout.h, 3);
  // Luma rows are 5 + 2 = 7 bytes and chroma rows 3 + 2 = 5, as half of 5 rounds up to 3.
  // Bottom-up storage makes the pitches negative.
  EXPECT_EQ(records.layout.pitch, -7);
  EXPECT_EQ(records.layout.pitch2, -5);
  EXPECT_EQ(records.layout.pitch3, -5);
  EXPECT_EQ(b.frameRateNumerator, 25u);
  EXPECT_EQ(b.frameRateDenominator, 1u);
  EXPECT_EQ(b.frameCount, 1234);
  EXPECT_EQ(b.depth, 0);  // not a 32-bit RGB frame

  BindFrame(records, frame, 12);
  const Pixmap& px = records.pixmap;
  // Each plane address is that of the top picture row, from which the negative pitch leads down
  // the picture.
  EXPECT_EQ(px.data, frame.plane(0));
  EXPECT_EQ(px.data2, frame.plane(1));
  EXPECT_EQ(px.data3, frame.plane(2));
  EXPECT_EQ(px.pitch, -7);
  EXPECT_EQ(px.pitch2, -5);
  EXPECT_EQ(px.pitch3, -5);
  EXPECT_EQ(px.format, YUV420Planar);
  EXPECT_EQ(b.frameCount, 1234);  // binding keeps the description

  // Reads the stream back from the records, which must return what was described even after a
  // frame was bound.
  const StreamFormat back = StreamOf(records, 12);
  EXPECT_EQ(back.format, YUV420Planar);
  EXPECT_EQ(back.frameCount, 1234);
  EXPECT_EQ(back.frameRateNumerator, 25u);
}

TEST(FrameBinding, LayoutOffsetsNameTheTopRowOfPackedPlanes) {
  BitmapRecords records;
  const StreamFormat stream{.format = YUV422Planar, .width = 4, .height = 2};
  DescribeFrames(records, stream, PitchesFor(YUV422Planar, 4, 2, FrameSpacing{}), 14);
  // Packed planes follow each other without gaps: luma takes 4 * 2 = 8 bytes and each chroma plane
  // 2 * 2 = 4, hence 0, 8 and 12.
  EXPECT_EQ(records.layout.data, 0);
  EXPECT_EQ(records.layout.data2, 8);
  EXPECT_EQ(records.layout.data3, 12);
  DescribeFrames(records, stream, PitchesFor(YUV422Planar, 4, 2, FrameSpacing{.bottomUp = true}),
                 14);
  // Bottom-up, the top row is the last one of its plane, one row further on: 0 + 4, 8 + 2 and 12 +
  // 2.
  EXPECT_EQ(records.layout.data, 4);
  EXPECT_EQ(records.layout.data2, 10);
  EXPECT_EQ(records.layout.data3, 14);
}

}  // namespace
}  // namespace tovra
