// Add Border through the substitute host: the bordered picture in every format, host version
// and row spacing, the chroma grid, the colour conversion, pass-through without a border,
// negative borders from a script, settings and script lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// Pairs a host of one interface version with the module loaded into it. Make applies the script
// line before handing the filter over, so the borders are already set when DescribeOutput works
// out the output size.
struct Loaded {
  explicit Loaded(int32_t version)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  HostedFilter Make(const std::string& config) {
    HostedFilter filter(host, *module.Find("Add Border"));
    filter.CallScript(config);
    return filter;
  }
  // Declared before the module because the module is constructed from it; swapping the two would
  // pass the module a host that is not built yet.
  tovra::Host host;
  tovra::FilterModule module;
};

// Carries a colour both as RGB and as the Y, Cb, Cr bytes expected in YUV frames. Keeping the
// converted values as constants means the tests do not repeat the filter's own arithmetic.
struct Colour {
  uint8_t red, green, blue;
  uint8_t y, cb, cr;  // worked out by hand from the conversion's formulas
};
const Colour kWhite{255, 255, 255, 235, 128, 128};
const Colour kBlack{0, 0, 0, 16, 128, 128};
const Colour kRed{255, 0, 0, 81, 90, 240};
const Colour kGreen{0, 255, 0, 145, 54, 34};
// All six values differ, so swapped channels show up in both the RGB and the YUV formats. White
// and black cannot reveal swapped chroma, since both their chroma bytes are 128.
const Colour kMixed{10, 200, 77, 127, 102, 53};

// Expected divides these by the chroma step without rounding, so each value must be a multiple of
// the step. A left border of 3 in 4:2:0 would give the wrong chroma position.
struct Borders {
  int top, bottom, left, right;  // as placed: on the chroma grid already
};

struct Step {
  int across, down;
};
// Luma pixels per chroma sample of the planar formats.
Step ChromaStep(int32_t format) {
  // The default covers 4:4:4 and formats without separate chroma planes. Packed YUYV and UYVY also
  // land there, and Expected handles their pairs byte by byte.
  switch (format) {
    case YUV422Planar:
      return {2, 1};
    case YUV420Planar:
      return {2, 2};
    case YUV411Planar:
      return {4, 1};
    case YUV410Planar:
      return {4, 4};
    default:
      return {1, 1};
  }
}

// The picture Add Border must give: `in` placed at (left, top) of a frame of the border colour.
Frame Expected(const Frame& in, const Borders& b, const Colour& c) {
  const int32_t format = in.format();
  Frame out(format, in.width() + b.left + b.right, in.height() + b.top + b.bottom);
  for (int p = 0; p < out.planeCount(); ++p) {
    // Plane 0 is at full size; the others shrink by the chroma step. For YUV410Planar with top 4
    // and left 4, the picture starts at row 4, column 4 in luma but at row 1, column 1 in chroma.
    const int across = p == 0 ? 1 : ChromaStep(format).across;
    const int down = p == 0 ? 1 : ChromaStep(format).down;
    const int top = b.top / down, left = b.left / across;
    const tovra::PlaneSize size = out.planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y) {
      // Columns count bytes, not pixels, so one loop serves packed and planar formats. Every byte
      // first gets the border value, and the picture then replaces it where it lies.
      for (int32_t column = 0; column < size.rowBytes; ++column) {
        uint8_t value = 0;
        switch (format) {
          case XRGB8888: {
            // Bytes in memory run blue, green, red, then a fourth byte that the border sets to 0.
            const uint8_t bgrx[4] = {c.blue, c.green, c.red, 0};
            value = bgrx[column % 4];
            break;
          }
          case YUYV: {
            const uint8_t pair[4] = {c.y, c.cb, c.y, c.cr};
            value = pair[column % 4];
            break;
          }
          case UYVY: {
            const uint8_t pair[4] = {c.cb, c.y, c.cr, c.y};
            value = pair[column % 4];
            break;
          }
          default:
            value = p == 0 ? c.y : p == 1 ? c.cb : c.cr;
            break;
        }
        // Bytes per pixel turn the left border into a byte offset: 3 pixels are 12 bytes in
        // XRGB8888. In the packed YUV formats an even border of 2 is 4 bytes, a whole pair, so
        // luma and chroma keep their places.
        const int32_t unit = format == XRGB8888 ? 4 : (format == YUYV || format == UYVY) ? 2 : 1;
        const int32_t inColumn = column - left * unit;
        const int32_t inY = y - top;
        if (inY >= 0 && inY < in.planeSize(p).rows && inColumn >= 0 &&
            inColumn < in.planeSize(p).rowBytes) {
          value = in.At(p, inColumn, inY);
          // The luma of a packed row's last pair beyond an odd picture is a border pixel.
          const bool padding =
              (format == YUYV && inColumn % 4 == 2) || (format == UYVY && inColumn % 4 == 3);
          // An odd picture still occupies whole pairs. A 5-pixel YUYV row has three pairs, 12
          // bytes; byte 10 is the luma of a sixth pixel that is not part of the picture, so the
          // border luma is expected there. The pair's chroma still comes from the source.
          if (padding && in.width() % 2 != 0 && inColumn / 4 == in.planeSize(0).rowBytes / 4 - 1)
            value = c.y;
        }
        out.At(p, column, y) = value;
      }
    }
  }
  return out;
}

// The order top, bottom, left, right, red, green, blue is that of the filter's script line.
// std::to_string promotes the 8-bit colours to int, so they print as digits, not characters.
std::string ConfigOf(const Borders& b, const Colour& c) {
  return "Config(" + std::to_string(b.top) + ", " + std::to_string(b.bottom) + ", " +
         std::to_string(b.left) + ", " + std::to_string(b.right) + ", " + std::to_string(c.red) +
         ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

TEST(AddBorder, PlacesThePictureInItsBorderInEveryFormatHostAndSpacing) {
  struct Case {
    int32_t format;
    int32_t width, height;
    Borders borders;  // on the format's chroma grid
    Colour colour;
  };
  const Case cases[] = {
      {XRGB8888, 7, 5, {1, 2, 3, 1}, kMixed},
      {XRGB8888, 1, 1, {0, 0, 0, 5}, kRed},
      {YUYV, 6, 3, {1, 3, 2, 4}, kGreen},
      {YUYV, 5, 3, {2, 1, 2, 2}, kMixed},  // odd width: every byte of every row written
      {UYVY, 5, 4, {0, 1, 0, 2}, kRed},
      {UYVY, 7, 2, {3, 0, 4, 0}, kWhite},
      {Y8, 9, 4, {2, 1, 3, 5}, kMixed},
      {YUV444Planar, 5, 3, {1, 1, 1, 1}, kGreen},
      {YUV422Planar, 5, 3, {1, 2, 2, 4}, kRed},
      {YUV420Planar, 5, 3, {2, 4, 4, 2}, kMixed},
      {YUV411Planar, 6, 3, {1, 1, 4, 8}, kGreen},
      {YUV410Planar, 5, 5, {4, 8, 4, 4}, kBlack},
  };
  // Each case runs once with default spacing and once with padded, misaligned, bottom-up rows,
  // which catches code that takes the pitch to be positive or equal to the row's bytes.
  const FrameSpacing spacings[] = {{}, {.padding = 12, .misalign = 3, .bottomUp = true}};
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    for (const Case& c : cases) {
      for (const FrameSpacing& spacing : spacings) {
        SCOPED_TRACE(testing::Message()
                     << tovra::FormatName(c.format) << " " << c.width << "x" << c.height << " host "
                     << version << " padding " << spacing.padding);
        HostedFilter filter = loaded.Make(ConfigOf(c.borders, c.colour));
        const auto out = filter.DescribeOutput(
            StreamFormat{.format = c.format, .width = c.width, .height = c.height}, spacing,
            spacing);
        // The picture moves within a larger frame, so Run needs distinct source and destination
        // buffers. Going on without them would make the later checks meaningless, hence an
        // assertion that stops the test.
        ASSERT_TRUE(out.separateBuffers);
        filter.Start();
        // Two different pictures pass through one Start and End, so anything wrongly carried over
        // from the first frame shows in the second.
        for (uint32_t seed : {1u, 2u}) {
          Frame source = filter.MakeSourceFrame();
          source.FillRandom(seed);
          const Frame original = source;
          Frame destination = filter.MakeDestinationFrame();
          // A known fill makes bytes that Run fails to write stand out, instead of matching by
          // chance.
          destination.Fill(0xEE);
          filter.Run(source, destination);
          int plane = 0, column = 0, y = 0;
          // The expected picture is built from the copy taken before Run, so a filter that altered
          // its source could not also shift the reference. The three locals receive the place of
          // the first mismatch for the message.
          EXPECT_FALSE(destination.FirstDifference(Expected(original, c.borders, c.colour), &plane,
                                                   &column, &y))
              << "plane " << plane << " byte " << column << " of row " << y;
          EXPECT_TRUE(destination.GuardsIntact());
          EXPECT_TRUE(destination.PaddingIntact());
          EXPECT_TRUE(source.SamePicture(original));
        }
        filter.End();
      }
    }
  }
  // The legacy bitmap is 32-bit RGB walked from its bottom row, with sizes as set.
  for (int32_t version : {9, 11}) {
    Loaded loaded(version);
    // The borders all sit on a 1x1 grid, and top 3 against bottom 1 exposes a vertical swap in the
    // bottom-up walk.
    HostedFilter filter = loaded.Make(ConfigOf({3, 1, 1, 2}, kMixed));
    const auto out =
        filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 5, .height = 4});
    EXPECT_EQ(out.flags, AltFormats | SeparateBuffers);
    filter.Start();
    Frame source = filter.MakeSourceFrame();
    source.FillRandom(3);
    Frame destination = filter.MakeDestinationFrame();
    filter.Run(source, destination);
    EXPECT_TRUE(destination.SamePicture(Expected(source, {3, 1, 1, 2}, kMixed)));
    EXPECT_TRUE(destination.GuardsIntact());
  }
}

TEST(AddBorder, OutputSizeFollowsTheChromaGrid) {
  struct Case {
    int32_t format;
    const char* config;
    int32_t width, height;  // of the 5x3 source's output
  };
  // Borders round up to the chroma step, each side by itself. For YUV410Planar, left 3 becomes 4
  // and right 5 becomes 8, so 5 + 12 = 17; top 1 and bottom 2 both become 4, so 3 + 8 = 11. The
  // height of 65538 is 3 + 65535: a huge border is capped at 65535.
  const Case cases[] = {
      {XRGB8888, "Config(1, 2, 3, 1, 0, 0, 0)", 9, 6},
      {Y8, "Config(1, 2, 3, 1, 0, 0, 0)", 9, 6},
      {YUV444Planar, "Config(1, 2, 3, 1, 0, 0, 0)", 9, 6},
      {YUYV, "Config(1, 2, 3, 1, 0, 0, 0)", 11, 6},
      {UYVY, "Config(0, 0, 0, 1, 0, 0, 0)", 7, 3},
      {YUV422Planar, "Config(1, 2, 3, 1, 0, 0, 0)", 11, 6},
      {YUV420Planar, "Config(1, 0, 3, 0, 0, 0, 0)", 9, 5},  // 4 columns left, 2 rows on top
      {YUV420Planar, "Config(1, 2, 3, 1, 0, 0, 0)", 11, 7},
      {YUV411Planar, "Config(1, 2, 3, 5, 0, 0, 0)", 17, 6},
      {YUV410Planar, "Config(1, 2, 3, 5, 0, 0, 0)", 17, 11},
      // Negative borders, which only a script gives, count as none.
      {YUV420Planar, "Config(-2, 1, -7, -1, 0, 0, 0)", 5, 5},
      // The largest border still gives sizes that fit.
      {XRGB8888, "Config(2147483647, 0, 0, 0, 0, 0, 0)", 5, 65538},
  };
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << tovra::FormatName(c.format) << " " << c.config);
      HostedFilter filter = loaded.Make(c.config);
      const auto out = filter.DescribeOutput(
          StreamFormat{.format = c.format, .width = 5, .height = 3, .offset = 77});
      // The pure-transform flag is expected from host 14 on; host 12 must not see it.
      EXPECT_EQ(out.flags, AltFormats | SeparateBuffers | (version >= 14 ? PureTransform : 0));
      EXPECT_EQ(out.stream.format, c.format);
      EXPECT_EQ(out.stream.width, c.width);
      EXPECT_EQ(out.stream.height, c.height);
      EXPECT_EQ(out.stream.offset, 77u);
      EXPECT_EQ(out.depth, 0);
      EXPECT_TRUE(out.hostPicksPitch);
    }
  }
  // 4:2:0 left 3, top 1: the chroma planes grow by 2 columns and 1 row.
  Loaded loaded(14);
  HostedFilter filter = loaded.Make("Config(1, 0, 3, 0, 0, 0, 0)");
  filter.DescribeOutput(StreamFormat{.format = YUV420Planar, .width = 5, .height = 3});
  const Frame destination = filter.MakeDestinationFrame();
  // The source's chroma planes are 3 by 2, since 5 by 3 rounds up when halved. Adding 2 columns
  // and 1 row gives 5 by 3, which matches the 9 by 5 output halved the same way.
  EXPECT_EQ(destination.planeSize(1).samples, 5);
  EXPECT_EQ(destination.planeSize(1).rows, 3);
}

TEST(AddBorder, WithoutABorderPassesEveryFormatButTwelveUntouched) {
  // The second line has nothing but negative borders, which must behave exactly like zeros. The
  // colour plays no part when there is no border.
  for (const char* config : {"Config(0, 0, 0, 0, 9, 9, 9)", "Config(-1, -5, -2, -7, 0, 0, 0)"}) {
    for (int32_t version : {12, 14}) {
      Loaded loaded(version);
      HostedFilter filter = loaded.Make(config);
      for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
        SCOPED_TRACE(testing::Message() << config << " format " << format << " host " << version);
        const auto out =
            filter.DescribeOutput(StreamFormat{.format = format, .width = 6, .height = 4});
        if (format == UnhandledFormat12) {
          EXPECT_FALSE(out.supported);
          // A refused format is never started; the same filter goes on to describe the next one.
          continue;
        }
        EXPECT_EQ(out.flags, version >= 14 ? AltFormats | PureTransform : AltFormats);
        EXPECT_EQ(out.stream.width, 6);
        EXPECT_EQ(out.stream.height, 4);
        filter.Start();
        Frame frame = filter.MakeSourceFrame();
        frame.FillRandom(5);
        const Frame original = frame;
        // One frame serves as source and destination because no separate buffers were requested.
        // End follows before the next format is described.
        filter.Run(frame, frame);
        EXPECT_TRUE(frame.SamePicture(original));
        filter.End();
      }
    }
  }
  Loaded legacy(11);
  HostedFilter filter = legacy.Make("Config(0, 0, 0, 0, 1, 2, 3)");
  EXPECT_EQ(filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 6, .height = 4}).flags,
            AltFormats);
}

TEST(AddBorder, RefusesSixteenAndTwentyFourBitRgbWithABorder) {
  Loaded loaded(14);
  // A single one-pixel border is enough to lose these RGB formats, which pass through when no
  // border is set.
  HostedFilter filter = loaded.Make("Config(0, 0, 1, 0, 0, 0, 0)");
  for (int32_t format : {XRGB1555, RGB565, RGB888, UnhandledFormat12}) {
    EXPECT_FALSE(
        filter.DescribeOutput(StreamFormat{.format = format, .width = 6, .height = 4}).supported)
        << format;
  }
}

TEST(AddBorder, BorderColourBecomesTheFrameComponents) {
  for (const Colour& c : {kWhite, kBlack, kRed, kGreen, kMixed}) {
    Loaded loaded(14);
    HostedFilter filter = loaded.Make(ConfigOf({0, 0, 0, 1}, c));
    // A 2-pixel row with a right border of 1 puts the border at column 2. In 4:4:4 each component
    // has its own full-size plane, so three single bytes show the whole converted colour.
    filter.DescribeOutput(StreamFormat{.format = YUV444Planar, .width = 2, .height = 1});
    filter.Start();
    Frame source = filter.MakeSourceFrame();
    Frame destination = filter.MakeDestinationFrame();
    filter.Run(source, destination);
    EXPECT_EQ(destination.At(0, 2, 0), c.y);
    EXPECT_EQ(destination.At(1, 2, 0), c.cb);
    EXPECT_EQ(destination.At(2, 2, 0), c.cr);
  }
}

TEST(AddBorder, SettingsAndScriptLines) {
  Loaded loaded(14);
  // Colours keep their low 8 bits: 261 becomes 5, while 511 and -1 become 255. Borders are stored
  // as given, so -2 is still printed although it counts as none when the size is worked out.
  HostedFilter filter = loaded.Make("Config(1, -2, 3, 4, 261, 511, -1)");
  EXPECT_EQ(filter.SettingsLine(), " Top : 1 Bottom : -2 Left : 3 Right : 4");
  EXPECT_EQ(filter.ScriptLine(), "Config(1, -2, 3, 4, 5, 255, 255)");
  EXPECT_EQ(filter.LegacyScriptLine(), "Config(1, -2, 3, 4, 5, 255, 255)");
  // A size of 10 yields the first nine characters, leaving room for the terminating null.
  EXPECT_EQ(filter.SettingsLine(10), " Top : 1 ");
}

}  // namespace
