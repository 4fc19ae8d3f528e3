// Running loaded filters on host frames: output descriptions, in-place and separate buffers,
// every pitch the host may choose, the legacy bitmap, prefetching, failures reported at Start.
#include <gtest/gtest.h>

#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using testing::kModulePath;

// Packed, padded, misaligned and bottom-up rows. Padding of 3 or 5 bytes also gives pitches that
// are no multiple of the 4-byte pixel, such as 9 * 4 + 3 = 39.
const FrameSpacing kSpacings[] = {
    {},
    {.padding = 12},
    {.padding = 3, .misalign = 7},
    {.bottomUp = true},
    {.padding = 5, .misalign = 2, .bottomUp = true},
};

// Sends random frames through a filter that changes nothing, for hosts on both sides of version
// 12. A wrong address or pitch in the records would show as a changed picture, guard or padding.
TEST(FrameRun, InPlaceFilterSeesEveryLayoutTheHostChooses) {
  for (int32_t version : {9, 11, 12, 14}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    for (const FrameSpacing& spacing : kSpacings) {
      SCOPED_TRACE(::testing::Message()
                   << "host " << version << " padding " << spacing.padding << " misalign "
                   << spacing.misalign << " bottomUp " << spacing.bottomUp);
      // Default Wide Screen bands are empty: the picture must come back as it went in.
      HostedFilter filter(host, *module.Find("Wide Sreen"));
      const OutputDescription out =
          filter.DescribeOutput({.format = XRGB8888, .width = 9, .height = 5}, spacing);
      ASSERT_TRUE(out.supported);
      // Without separate buffers the filter reads and writes the same frame.
      ASSERT_FALSE(out.separateBuffers);
      EXPECT_EQ(out.lag, 0);
      // Start relies on the description accepted just above, so DescribeOutput has to come first
      // for every new spacing.
      filter.Start();
      std::vector<Frame> sources;
      for (uint32_t seed = 1; seed <= 3; ++seed) {
        // The frame comes from the filter's own plan and so has the pitches just described; Run
        // refuses others.
        sources.push_back(filter.MakeSourceFrame());
        sources.back().FillRandom(seed);
      }
      // The sources are kept beside the outputs, since each output is compared with the frame it
      // came from.
      const std::vector<Frame> outputs = RunSequence(filter, sources);
      ASSERT_EQ(outputs.size(), sources.size());
      for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_TRUE(outputs[i].SamePicture(sources[i])) << i;
        EXPECT_TRUE(outputs[i].GuardsIntact()) << i;
        EXPECT_TRUE(outputs[i].PaddingIntact()) << i;
      }
      filter.End();
    }
  }
}

// A one-row top band shows whether the host's records put the picture the right way up: only
// the top row of the picture may change, whatever the pitch and the host version.
TEST(FrameRun, PictureRowsReachTheFilterTheRightWayUp) {
  for (int32_t version : {11, 14}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    for (const FrameSpacing& spacing : kSpacings) {
      SCOPED_TRACE(::testing::Message() << "host " << version << " bottomUp " << spacing.bottomUp
                                        << " padding " << spacing.padding);
      HostedFilter filter(host, *module.Find("Wide Sreen"));
      // One row at the top and none at the bottom: an uneven setting, so that an upside-down
      // picture cannot pass.
      filter.CallScript("Config(1, 0)");
      ASSERT_TRUE(
          filter.DescribeOutput({.format = XRGB8888, .width = 7, .height = 4}, spacing).supported);
      filter.Start();
      Frame frame = filter.MakeSourceFrame();
      // Every byte is set to 0xFF, so a blackened row stands out. If the records were upside down,
      // row 3 would turn black in place of row 0.
      frame.Fill(0xFF);
      // The same frame is passed as source and destination, as an in-place filter expects.
      filter.Run(frame, frame);
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 7; ++x)
          ASSERT_EQ(frame.Pixel32(x, y), y == 0 ? 0u : 0xFFFFFFFFu) << x << "," << y;
      EXPECT_TRUE(frame.GuardsIntact());
      EXPECT_TRUE(frame.PaddingIntact());
    }
  }
}

// After Start the records already hold the size, pitch and format of the planned frames, before
// any frame is bound to them.
TEST(FrameRun, BitmapsDescribeThePlannedFramesAtStart) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Wide Sreen"));
  const StreamFormat stream{.format = XRGB8888, .width = 6, .height = 4, .offset = 99};
  const OutputDescription out = filter.DescribeOutput(stream, FrameSpacing{.padding = 8});
  EXPECT_EQ(out.stream.offset, 99u);  // the filter copies the source offset
  filter.Start();
  const Pixmap& source = filter.source().pixmap;
  EXPECT_EQ(source.w, 6);
  EXPECT_EQ(source.h, 4);
  // Six pixels of 4 bytes and 8 bytes of padding make 32.
  EXPECT_EQ(source.pitch, 32);
  EXPECT_EQ(source.format, XRGB8888);
  Frame frame = filter.MakeSourceFrame();
  Frame other(XRGB8888, 6, 4);  // packed: not the planned pitch
  // The packed frame has a pitch of 24 where 32 was planned, and Run throws instead of handing it
  // to the filter.
  EXPECT_THROW(filter.Run(other, other), std::invalid_argument);
  filter.Run(frame, frame);
  // Both records name the one frame, because source and destination are the same buffer.
  EXPECT_EQ(filter.destination().pixmap.data, frame.plane(0));
  EXPECT_EQ(filter.source().pixmap.data, frame.plane(0));
}

TEST(FrameRun, RefusedFormatsAreReportedAndCannotStart) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Wide Sreen"));
  const OutputDescription out =
      filter.DescribeOutput({.format = UnhandledFormat12, .width = 8, .height = 8});
  // The refusal is the filter's own answer, returned as a flag. DescribeOutput itself does not
  // throw here; only the attempt to start does.
  EXPECT_EQ(out.flags, NotSupported);
  EXPECT_FALSE(out.supported);
  EXPECT_THROW(filter.Start(), std::logic_error);
  // A later description of an accepted format makes the instance startable again.
  ASSERT_TRUE(filter.DescribeOutput({.format = XRGB8888, .width = 8, .height = 8}).supported);
  EXPECT_NO_THROW(filter.Start());
}

TEST(FrameRun, LegacyHostsOfferOnly32BitRgb) {
  Host host({.interfaceVersion = 11});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Wide Sreen"));
  // Here the description itself throws, because the legacy bitmap cannot express a YUYV frame; the
  // filter gives no NotSupported answer as it does in the test above.
  EXPECT_THROW(filter.DescribeOutput({.format = YUYV, .width = 8, .height = 8}),
               std::invalid_argument);
}

// Prefetch is called on an instance that was neither described nor started, so it must work from
// the settings alone.
TEST(FrameRun, PrefetchRecordsTheFramesAFilterAsksFor) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter removeFrames(host, *module.Find("Remove Frames"));
  RecordingPrefetcher prefetcher;
  for (int64_t frame = 0; frame < 4; ++frame)
    EXPECT_EQ(removeFrames.Prefetch(frame, prefetcher), std::optional<bool>(true));
  // Four requests must lead to four recorded calls in all; the total is checked, not which source
  // frame each one names.
  ASSERT_EQ(prefetcher.calls.size(), 4u);
  for (const PrefetchCall& call : prefetcher.calls) {
    EXPECT_EQ(call.sourceIndex, 0);
    EXPECT_EQ(call.cookie, 0u);
  }
  EXPECT_EQ(prefetcher.reservedCalls, 0);

  HostedFilter wideScreen(host, *module.Find("Wide Sreen"));
  // An empty optional is different from one holding false: this filter gives no prefetch answer at
  // all.
  EXPECT_EQ(wideScreen.Prefetch(0, prefetcher), std::nullopt);
}

// The filter changes the frame rate and count of its output. The host must return the changed
// values while its source record keeps the original ones.
TEST(FrameRun, FrameRateAndCountAreReadBackFromTheDestination) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Remove Frames"));
  const StreamFormat stream{.format = YUV420Planar,
                            .width = 8,
                            .height = 6,
                            .frameRateNumerator = 30000,
                            .frameRateDenominator = 1001,
                            .frameCount = 1000};
  const OutputDescription out = filter.DescribeOutput(stream);
  ASSERT_TRUE(out.supported);
  EXPECT_EQ(out.stream.format, YUV420Planar);
  EXPECT_EQ(out.stream.width, 8);
  // Only a change is expected, so the test does not depend on the filter's default settings.
  // Format and width must pass through unchanged.
  EXPECT_NE(out.stream.frameCount, 1000);  // rewritten by the filter
  EXPECT_NE(out.stream.frameRateNumerator, 30000u);
  // The source record is the host's and stays as described.
  EXPECT_EQ(filter.source().bitmap.frameCount, 1000);
  EXPECT_EQ(filter.source().bitmap.frameRateNumerator, 30000u);
}

}  // namespace
}  // namespace tovra
