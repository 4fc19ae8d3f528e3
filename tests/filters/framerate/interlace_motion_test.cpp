// InterlaceMotion through the substitute host: repeats pass, new frames come out woven with the
// frame before them, in every accepted format, host version and row spacing; the sampled
// comparison; formats and flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

struct Loaded {
  explicit Loaded(int32_t version)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  HostedFilter Make() { return HostedFilter(host, *module.Find("InterlaceMotion")); }
  tovra::Host host;
  tovra::FilterModule module;
};

// `even`'s rows 0, 2, 4, ... and `odd`'s rows 1, 3, 5, ..., rows counted in memory order: from
// the top in the pixmap path, from the bottom row of the picture with the legacy bitmap.
Frame Weave(const Frame& even, const Frame& odd, bool legacy) {
  Frame out = even;
  const int32_t h = even.height();
  for (int32_t y = 0; y < h; ++y) {
    const int32_t memoryRow = legacy ? h - 1 - y : y;
    if (memoryRow % 2 == 1)
      std::copy(odd.Row(0, y), odd.Row(0, y) + odd.planeSize(0).rowBytes, out.Row(0, y));
  }
  return out;
}

TEST(InterlaceMotion, WeavesEachNewFrameUnderTheFrameBeforeIt) {
  struct Case {
    int32_t version, format, width, height;
  };
  const Case cases[] = {
      {14, XRGB8888, 7, 6}, {12, YUYV, 5, 5}, {14, UYVY, 8, 4}, {11, XRGB8888, 6, 5},
      {9, XRGB8888, 3, 4},  {14, YUYV, 6, 1},  // height 1: the weave writes only row 0
  };
  const FrameSpacing spacings[] = {{}, {.padding = 8, .misalign = 2, .bottomUp = true}};
  for (const Case& c : cases) {
    for (const FrameSpacing& spacing : spacings) {
      SCOPED_TRACE(testing::Message()
                   << tovra::FormatName(c.format) << " " << c.width << "x" << c.height << " host "
                   << c.version << " padding " << spacing.padding);
      Loaded loaded(c.version);
      HostedFilter filter = loaded.Make();
      const auto out = filter.DescribeOutput(
          StreamFormat{.format = c.format, .width = c.width, .height = c.height}, spacing,
          FrameSpacing{.padding = 4});
      ASSERT_EQ(out.lag, 0);
      ASSERT_TRUE(out.separateBuffers);
      filter.Start();
      Frame a = filter.MakeSourceFrame(), b = a, d = a;
      a.FillRandom(1);
      b.FillRandom(2);
      d.FillRandom(3);
      // Doubled frames A A B B C C.
      const std::vector<Frame> outputs = tovra::RunSequence(filter, {a, a, b, b, d, d});
      const bool legacy = c.version < 12;
      const Frame expected[] = {a, a, Weave(a, b, legacy), b, Weave(b, d, legacy), d};
      ASSERT_EQ(outputs.size(), 6u);
      for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(outputs[i].SamePicture(expected[i])) << "output " << i;
        EXPECT_TRUE(outputs[i].GuardsIntact());
        EXPECT_TRUE(outputs[i].PaddingIntact());
      }
      filter.End();
    }
  }
}

// A frame that differs from the kept one only off the sampled grid counts as a repeat and
// passes as it is, and the kept frame stays: the next new frame is woven with it.
TEST(InterlaceMotion, ComparesOnlyEveryFourthGroupOfEveryFourthRow) {
  Loaded loaded(14);
  HostedFilter filter = loaded.Make();
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 9, .height = 6});
  filter.Start();
  Frame a = filter.MakeSourceFrame(), nearA = a, b = a;
  a.FillRandom(1);
  nearA = a;
  nearA.At(0, 4, 0) ^= 1;   // group 1 of row 0
  nearA.At(0, 16, 1) ^= 1;  // row 1
  b.FillRandom(2);
  // A difference in a sampled group of a later sampled row makes a new frame.
  Frame nearB = b;
  nearB.At(0, 16, 4) ^= 1;  // group 4 of row 4
  const std::vector<Frame> outputs = tovra::RunSequence(filter, {a, nearA, b, nearB});
  EXPECT_TRUE(outputs[1].SamePicture(nearA));
  EXPECT_TRUE(outputs[2].SamePicture(Weave(a, b, false)));
  EXPECT_TRUE(outputs[3].SamePicture(Weave(b, nearB, false)));
}

TEST(InterlaceMotion, AcceptsRgbAndPackedOnly) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make();
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      const bool accepted = format == XRGB8888 || format == UYVY || format == YUYV;
      EXPECT_EQ(out.flags, accepted ? AltFormats | SeparateBuffers : NotSupported) << format;
    }
    EXPECT_FALSE(filter.hasConfigure());
  }
}

}  // namespace

namespace {

// A host that seeks: frames requested out of order and back to 0 give what a sequential run
// from the frame jumped to gives.
TEST(InterlaceMotion, OutputsAfterASeekEqualASequentialRunFromThere) {
  Loaded loaded(14);
  const StreamFormat stream{.format = XRGB8888, .width = 6, .height = 5};
  HostedFilter filter = loaded.Make();
  filter.DescribeOutput(stream);
  filter.Start();
  std::vector<Frame> pictures;
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(filter.MakeSourceFrame());
    pictures.back().FillRandom(static_cast<uint32_t>(i + 30));
  }
  std::vector<Frame> sources;
  for (int i : {0, 0, 1, 1, 2, 2, 3, 3}) sources.push_back(pictures[static_cast<size_t>(i)]);
  auto sequentialFrom = [&](int64_t first) {
    HostedFilter fresh = loaded.Make();
    fresh.DescribeOutput(stream);
    fresh.Start();
    return tovra::RunSequence(fresh, std::vector<Frame>(sources.begin() + first, sources.end()));
  };
  int64_t jumpedTo = -1, previous = -2;
  for (int64_t n : {3, 4, 5, 0, 1, 2, 6, 1, 7}) {
    SCOPED_TRACE(testing::Message() << "frame " << n);
    if (n != previous + 1) jumpedTo = n;
    Frame source = sources[static_cast<size_t>(n)];
    Frame destination = filter.MakeDestinationFrame();
    filter.Run(source, destination, n);
    EXPECT_TRUE(
        destination.SamePicture(sequentialFrom(jumpedTo)[static_cast<size_t>(n - jumpedTo)]));
    previous = n;
  }
}

}  // namespace
