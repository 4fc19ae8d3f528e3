// Wide Screen through the substitute host: the bands, the subtitle rule, formats, every pitch and
// host version.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// Holds a host of one interface version and the module loaded into it. The module's constructor
// takes the host, so the order of the two members matters.
struct Loaded {
  explicit Loaded(int32_t version)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  // Sets the band heights through the script function; each call gives a fresh filter from the
  // same loaded module.
  HostedFilter Make(const std::string& config) {
    HostedFilter filter(host, *module.Find("Wide Sreen"));
    filter.CallScript(config);
    return filter;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

// Keeps a pixel, its top byte included, when red, green and blue are each at least 32, and
// otherwise returns 0. One dark channel is enough to lose it: 0x7F1FFFFF has red 31 and becomes 0.
uint32_t Subtitle(uint32_t pixel) {
  const bool bright =
      ((pixel >> 16) & 0xFF) >= 32 && ((pixel >> 8) & 0xFF) >= 32 && (pixel & 0xFF) >= 32;
  return bright ? pixel : 0;
}

// The picture Wide Screen must give, in picture rows (0 = top).
Frame Expected(const Frame& in, int top, int bottom) {
  Frame out = in;
  const int h = in.height();
  // The bottom band is limited first and the top band gets only what is left, so the two never
  // overlap. At height 9, bands 100/2 become 7/2, while 2/100 become 0/9 with no top band at all.
  bottom = std::min(bottom, h);
  top = std::min(top, h - bottom);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < in.width(); ++x) {
      if (y < top) out.SetPixel32(x, y, 0);
      if (y >= h - bottom) out.SetPixel32(x, y, Subtitle(in.Pixel32(x, y)));
    }
  }
  return out;
}

TEST(WideScreen, MasksBandsForEveryHostAndPitch) {
  struct Band {
    int top, bottom;
  };
  // With a height of 9, 4/5 fills the picture exactly, and the last four pairs ask for more rows
  // than there are.
  const Band bands[] = {{0, 0}, {3, 4},   {0, 5},   {6, 0},        {4, 5},
                        {9, 9}, {2, 100}, {100, 2}, {65535, 65535}};
  // Covers padded, misaligned and bottom-up rows. In a bottom-up frame the top band must still be
  // at the top of the picture.
  const FrameSpacing spacings[] = {{},
                                   {.padding = 4},
                                   {.padding = 3, .misalign = 1},
                                   {.bottomUp = true},
                                   {.padding = 8, .bottomUp = true}};
  for (int32_t version : {9, 11, 12, 14}) {
    Loaded loaded(version);
    for (const Band& band : bands) {
      for (const FrameSpacing& spacing : spacings) {
        HostedFilter filter = loaded.Make("Config(" + std::to_string(band.top) + ", " +
                                          std::to_string(band.bottom) + ")");
        filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 7, .height = 9}, spacing);
        filter.Start();
        Frame frame = filter.MakeSourceFrame();
        // The seed depends on the bands, for example 3 * 31 + 4 = 97 for 3/4, so a failure can be
        // repeated with the same picture.
        frame.FillRandom(static_cast<uint32_t>(band.top * 31 + band.bottom));
        // Run works in place, so the expected picture has to be made first.
        const Frame want = Expected(frame, band.top, band.bottom);
        filter.Run(frame, frame);
        int plane = 0, column = 0, y = 0;
        EXPECT_FALSE(frame.FirstDifference(want, &plane, &column, &y))
            << "host " << version << " bands " << band.top << "/" << band.bottom << " padding "
            << spacing.padding << (spacing.bottomUp ? " bottom-up" : "") << ": byte " << column
            << " of row " << y;
        // These catch writes past the picture, for instance a band that also clears the padding
        // between rows.
        EXPECT_TRUE(frame.GuardsIntact());
        EXPECT_TRUE(frame.PaddingIntact());
      }
    }
  }
}

TEST(WideScreen, KeepsOnlyBrightBottomPixels) {
  Loaded loaded(14);
  // No top band and a bottom band of one row, which in a picture two rows high is row 1.
  HostedFilter filter = loaded.Make("Config(0, 1)");
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 4, .height = 2});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  // Red 31 in the second pixel and blue 31 in the third fall just short of the limit, while 0x20
  // in the fourth is exactly 32 and passes. The differing top bytes show that they play no part in
  // the choice and stay with a kept pixel.
  const uint32_t pixels[4] = {0xFF20C820, 0x7F1FFFFF, 0x00FFFF1F, 0xAB202020};
  for (int x = 0; x < 4; ++x) frame.SetPixel32(x, 1, pixels[x]);
  filter.Run(frame, frame);
  EXPECT_EQ(frame.Pixel32(0, 1), 0xFF20C820u);
  EXPECT_EQ(frame.Pixel32(1, 1), 0u);
  EXPECT_EQ(frame.Pixel32(2, 1), 0u);
  EXPECT_EQ(frame.Pixel32(3, 1), 0xAB202020u);
}

TEST(WideScreen, AcceptsOnlyXrgb8888FromHost12) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make("Config(1, 1)");
    // Goes through the formats by number; the flags are compared only when the loop reaches
    // XRGB8888.
    for (int32_t format = 5; format <= 17; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      if (format == XRGB8888) {
        EXPECT_EQ(out.flags, version >= 14 ? AltFormats | PureTransform : AltFormats);
      } else {
        EXPECT_FALSE(out.supported) << format;
      }
    }
  }
}

TEST(WideScreen, SettingsKeepTheirLow16Bits) {
  Loaded loaded(14);
  // 65537 is 65536 + 1, so 1 is left. The script line gives the reduced numbers, not those that
  // were passed in.
  HostedFilter filter = loaded.Make("Config(65537, 70000)");
  EXPECT_EQ(filter.SettingsLine(), " Top size : 1 Bottom size : 4464");
  EXPECT_EQ(filter.ScriptLine(), "Config(1, 4464)");
}

}  // namespace
