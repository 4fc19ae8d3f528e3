// Chroma Shift through the substitute host: which planes move, by how many samples and with
// which fill, in every accepted format, host version and row spacing; the RGB round trip and
// its tables; packed rows of odd width; formats, settings and script lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filters/geometry/chroma_shift_tables.h"
#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// One host of the given interface version with the filter module loaded into it. The module is
// built from the host, so host has to stay declared first: members are constructed in that order
// and destroyed in reverse.
struct Loaded {
  explicit Loaded(int32_t version)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  // Configures the filter through its script function, so these tests also pass through the
  // parsing of the Config arguments.
  HostedFilter Make(const std::string& config) {
    HostedFilter filter(host, *module.Find("Chroma Shift"));
    filter.CallScript(config);
    return filter;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

// A move in samples of its plane: positive to the right, negative to the left.
struct Moves {
  int luma, cb, cr;
};

using Row = std::vector<uint8_t>;

// Moves the first n samples of a row and fills the gap; entries from n on stay as they are. A
// distance of 0, or one not smaller than n, leaves the whole row alone. With n = 9 and by = -3,
// samples 0 to 5 take the old 3 to 8, and 6 to 8 get the fill.
void Move(Row& row, size_t n, int by, uint8_t fill) {
  const size_t k = static_cast<size_t>(by < 0 ? -by : by);
  if (k == 0 || k >= n) return;
  // The copy is needed because source and target overlap: moving right in place would read samples
  // already overwritten.
  const Row before = row;
  for (size_t x = 0; x < n; ++x) {
    if (by < 0) {
      row[x] = x + k < n ? before[x + k] : fill;
    } else {
      row[x] = x >= k ? before[x - k] : fill;
    }
  }
}

// Copies just the picture bytes of the row, without the padding that a wider row spacing adds.
Row RowOf(const Frame& frame, int plane, int32_t y) {
  const uint8_t* bytes = frame.Row(plane, y);
  return Row(bytes, bytes + frame.planeSize(plane).rowBytes);
}

// Writes as many bytes as the row holds, so it must be no longer than the plane's row.
void SetRow(Frame& frame, int plane, int32_t y, const Row& row) {
  std::copy(row.begin(), row.end(), frame.Row(plane, y));
}

// Built once, on first use. The expected RGB pictures use the same table builder as declared for
// the filter, so a wrong table entry could go unseen there; TablesHoldTheirRoundedTerms checks
// entries against numbers worked out by hand.
const ChromaShiftTables& Tables() {
  static const ChromaShiftTables tables = [] {
    ChromaShiftTables t;
    BuildChromaShiftTables(t);
    return t;
  }();
  return tables;
}

// Takes a signed value because the sums go below zero: -580 >> 5 is -19, which becomes 0.
uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The frame Chroma Shift must give for these moves.
Frame Expected(const Frame& in, const Moves& m) {
  // Starting from a copy keeps whatever is not moved equal to the input.
  Frame out = in;
  const int32_t w = in.width();
  for (int32_t y = 0; y < in.height(); ++y) {
    switch (in.format()) {
      case XRGB8888: {
        const ChromaShiftTables& t = Tables();
        Row luma(w), cb(w), cr(w);
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t p = in.Pixel32(x, y);
          const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
          // The table terms are scaled by 32, hence the shift by 5. White gives 2623 + 4114 + 799
          // = 7536 for luma, and 7536 >> 5 is 235.
          luma[x] = static_cast<uint8_t>((t.yFromB[b] + t.yFromG[g] + t.yFromR[r]) >> 5);
          cb[x] = static_cast<uint8_t>((t.cbFromB[b] + t.cbFromG[g] + t.cbFromR[r]) >> 5);
          cr[x] = static_cast<uint8_t>((t.crFromB[b] + t.crFromG[g] + t.crFromR[r]) >> 5);
        }
        // RGB has one chroma sample per pixel here, so the three rows share the width w. The gap
        // gets luma 16 and chroma 128, which is black.
        Move(luma, w, m.luma, 16);
        Move(cb, w, m.cb, 128);
        Move(cr, w, m.cr, 128);
        for (int32_t x = 0; x < w; ++x) {
          // For white, luma 235 looks up 8173 and Cb 128 adds 0, so blue is 8173 >> 5 = 255 again.
          const int32_t a = t.rgbFromY[luma[x]];
          const uint32_t r = Clamp((a + t.rFromCr[cr[x]]) >> 5);
          const uint32_t g = Clamp((a + t.gFromCb[cb[x]] + t.gFromCr[cr[x]]) >> 5);
          const uint32_t b = Clamp((a + t.bFromCb[cb[x]]) >> 5);
          // The top byte is left at zero, whatever the source pixel held there.
          out.SetPixel32(x, y, r << 16 | g << 8 | b);
        }
        break;
      }
      case YUYV:
      case UYVY: {
        const bool yuyv = in.format() == YUYV;
        Row bytes = RowOf(in, 0, y);
        // Four bytes carry two luma samples and one sample of each chroma plane.
        const size_t pairs = bytes.size() / 4;
        Row luma(2 * pairs), cb(pairs), cr(pairs);
        for (size_t i = 0; i < pairs; ++i) {
          // YUYV stores luma at bytes 0 and 2, Cb at 1 and Cr at 3; UYVY stores Cb at 0, luma at 1
          // and 3, and Cr at 2.
          luma[2 * i] = bytes[4 * i + (yuyv ? 0 : 1)];
          luma[2 * i + 1] = bytes[4 * i + (yuyv ? 2 : 3)];
          cb[i] = bytes[4 * i + (yuyv ? 1 : 0)];
          cr[i] = bytes[4 * i + (yuyv ? 3 : 2)];
        }
        // The luma moves within w samples, not 2 * pairs. At width 5 there are 3 pairs and 6 luma
        // bytes, and the sixth, outside the picture, must keep its value.
        Move(luma, w, m.luma, 16);
        Move(cb, pairs, m.cb, 128);
        Move(cr, pairs, m.cr, 128);
        for (size_t i = 0; i < pairs; ++i) {
          bytes[4 * i + (yuyv ? 0 : 1)] = luma[2 * i];
          bytes[4 * i + (yuyv ? 2 : 3)] = luma[2 * i + 1];
          bytes[4 * i + (yuyv ? 1 : 0)] = cb[i];
          bytes[4 * i + (yuyv ? 3 : 2)] = cr[i];
        }
        SetRow(out, 0, y, bytes);
        break;
      }
      default:
        break;
    }
  }
  // Planar formats are handled outside the row loop above because their chroma planes can have
  // fewer rows than the picture.
  if (in.planeCount() == 3) {
    const int moves[3] = {m.luma, m.cb, m.cr};
    for (int p = 0; p < 3; ++p) {
      for (int32_t y = 0; y < in.planeSize(p).rows; ++y) {
        Row row = RowOf(in, p, y);
        Move(row, row.size(), moves[p], p == 0 ? 16 : 128);
        SetRow(out, p, y, row);
      }
    }
  }
  return out;
}

TEST(ChromaShift, MovesThePlanesTheSettingsAskForInEveryFormat) {
  // Config takes enabled, left and shift for Cb, then the same three for Cr. Shifts are in luma
  // pixels, while moves counts samples of each plane.
  struct Case {
    const char* config;
    int32_t format;
    int32_t width;
    Moves moves;  // worked out by hand from the settings
  };
  // Rounding up: a shift of 5 moves 3 samples in 4:2:2 and 2 in 4:1:1, and a shift of 9 moves 3 in
  // 4:1:0. The limit applies after rounding: a shift of 10 at width 9 in 4:2:0 is 5 samples in a
  // plane 5 wide, so nothing moves.
  const Case cases[] = {
      // Both chroma planes alike: the luma moves the other way, in luma pixels.
      {"Config(1, 1, 7, 1, 1, 7)", YUV420Planar, 16, {7, 0, 0}},
      {"Config(1, 0, 3, 1, 0, 3)", YUV422Planar, 9, {-3, 0, 0}},
      {"Config(1, 1, 2, 1, 1, 2)", YUYV, 6, {2, 0, 0}},
      {"Config(1, 0, 4, 1, 0, 4)", UYVY, 5, {-4, 0, 0}},
      {"Config(1, 1, 7, 1, 1, 7)", XRGB8888, 11, {7, 0, 0}},
      // Otherwise each enabled plane on its own, in chroma samples rounded up.
      {"Config(1, 1, 3, 0, 1, 3)", YUV422Planar, 9, {0, -2, 0}},
      {"Config(1, 1, 5, 1, 0, 5)", YUV422Planar, 12, {0, -3, 3}},
      {"Config(1, 0, 5, 1, 1, 2)", YUV411Planar, 13, {0, 2, -1}},
      {"Config(0, 1, 9, 1, 1, 9)", YUV410Planar, 17, {0, 0, -3}},
      {"Config(1, 0, 2, 1, 0, 3)", YUV444Planar, 7, {0, 2, 3}},
      {"Config(1, 1, 3, 1, 0, 1)", YUV420Planar, 9, {0, -2, 1}},
      {"Config(1, 0, 3, 1, 1, 2)", YUYV, 9, {0, 2, -1}},
      {"Config(1, 0, 9, 1, 1, 3)", YUYV, 41, {0, 5, -2}},
      {"Config(1, 1, 5, 1, 1, 12)", UYVY, 37, {0, -3, -6}},
      {"Config(1, 1, 1, 0, 0, 0)", UYVY, 7, {0, -1, 0}},
      {"Config(1, 0, 2, 1, 1, 5)", XRGB8888, 9, {0, 2, -5}},
      // Nothing moves: disabled, a shift of 0, a shift not smaller than the plane.
      {"Config(0, 1, 7, 0, 1, 7)", XRGB8888, 9, {0, 0, 0}},
      {"Config(1, 1, 0, 1, 1, 0)", YUV420Planar, 9, {0, 0, 0}},
      {"Config(1, 1, 10, 0, 0, 0)", YUV420Planar, 9, {0, 0, 0}},
      {"Config(1, 0, 9, 1, 0, 9)", YUV444Planar, 9, {0, 0, 0}},
      {"Config(1, 1, 6, 0, 1, 1)", YUYV, 5, {0, 0, 0}},
  };
  // The second spacing combines padding, a misaligned start and bottom-up rows, so code that
  // assumes tight, aligned or top-down rows fails on it.
  const FrameSpacing spacings[] = {{}, {.padding = 5, .misalign = 1, .bottomUp = true}};
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    for (const Case& c : cases) {
      for (const FrameSpacing& spacing : spacings) {
        SCOPED_TRACE(testing::Message() << c.config << " " << tovra::FormatName(c.format) << " "
                                        << c.width << " wide, host " << version);
        HostedFilter filter = loaded.Make(c.config);
        const auto out = filter.DescribeOutput(
            StreamFormat{.format = c.format, .width = c.width, .height = 5}, spacing);
        // The filter works in place, which is why Run below gets the same frame as source and
        // target.
        ASSERT_FALSE(out.separateBuffers);
        filter.Start();
        Frame frame = filter.MakeSourceFrame();
        // The seed is the width, so a failing case gives the same picture on the next run.
        frame.FillRandom(static_cast<uint32_t>(c.width));
        // Has to be worked out before Run, which overwrites the source.
        const Frame want = Expected(frame, c.moves);
        filter.Run(frame, frame);
        int plane = 0, column = 0, y = 0;
        EXPECT_FALSE(frame.FirstDifference(want, &plane, &column, &y))
            << "plane " << plane << " byte " << column << " of row " << y;
        // The guards and the padding show writes outside the picture, which the comparison with
        // the expected frame does not report.
        EXPECT_TRUE(frame.GuardsIntact());
        EXPECT_TRUE(frame.PaddingIntact());
        filter.End();
      }
    }
  }
  // The legacy bitmap is 32-bit RGB.
  Loaded legacy(11);
  HostedFilter filter = legacy.Make("Config(1, 0, 2, 1, 1, 3)");
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 8, .height = 3});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  frame.FillRandom(9);
  // RGB chroma is not subsampled, so shifts of 2 and 3 stay 2 and 3 samples.
  const Frame want = Expected(frame, {0, 2, -3});
  filter.Run(frame, frame);
  EXPECT_TRUE(frame.SamePicture(want));
  EXPECT_TRUE(frame.GuardsIntact());
}

// The defaults on 4:2:0: the luma moves right by 7 with its first 7 columns black.
TEST(ChromaShift, DefaultsMoveTheLumaRightBySevenOn420) {
  Loaded loaded(14);
  HostedFilter filter = loaded.Make("Config(1, 1, 7, 1, 1, 7)");
  filter.DescribeOutput(StreamFormat{.format = YUV420Planar, .width = 10, .height = 2});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  frame.FillRandom(4);
  // Kept because the run overwrites the frame that the checks compare against.
  const Frame original = frame;
  filter.Run(frame, frame);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(frame.At(0, x, y), 16);
    // At width 10 only columns 7 to 9 still show picture, taken from the old columns 0 to 2.
    for (int32_t x = 7; x < 10; ++x) EXPECT_EQ(frame.At(0, x, y), original.At(0, x - 7, y));
  }
  // Each 4:2:0 chroma plane of a 10 by 2 picture is a single row of 5 bytes, so comparing row 0
  // covers it.
  for (int p = 1; p < 3; ++p)
    EXPECT_TRUE(std::equal(frame.Row(p, 0), frame.Row(p, 0) + 5, original.Row(p, 0)));
}

TEST(ChromaShift, RgbRoundTripKeepsBlackAndWhiteAndClearsTheFourthByte) {
  Loaded loaded(14);
  // Both planes are disabled, so nothing moves, yet the pixels still pass through the conversion
  // to luma and chroma and back.
  HostedFilter filter = loaded.Make("Config(0, 1, 7, 0, 1, 7)");
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 3, .height = 1});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  frame.SetPixel32(0, 0, 0xFF000000u);
  frame.SetPixel32(1, 0, 0x7FFFFFFFu);
  frame.SetPixel32(2, 0, 0x12FF0000u);
  filter.Run(frame, frame);
  EXPECT_EQ(frame.Pixel32(0, 0), 0x00000000u);
  EXPECT_EQ(frame.Pixel32(1, 0), 0x00FFFFFFu);
  // Only the top byte is checked for red; the test leaves open what rounding does to its colour.
  EXPECT_EQ(frame.Pixel32(2, 0) >> 24, 0u);
}

TEST(ChromaShift, TablesHoldTheirRoundedTerms) {
  const ChromaShiftTables& t = Tables();
  struct Entry {
    const int16_t* table;
    int index;
    int16_t value;  // worked out by hand
  };
  // The entries at 255 can be added up for white: Cb is 2903 - 2373 + 3582 = 4112, and 4112 >> 5
  // is 128, the neutral value for which bFromCb holds 0.
  const Entry entries[] = {
      {t.yFromR, 0, 528},      {t.yFromR, 255, 2623},  {t.yFromG, 255, 4114},
      {t.yFromB, 255, 799},    {t.cbFromR, 0, 4112},   {t.cbFromR, 255, 2903},
      {t.cbFromG, 255, -2373}, {t.cbFromB, 255, 3582}, {t.crFromR, 255, 7695},
      {t.crFromG, 255, -3000}, {t.crFromB, 255, -583}, {t.rgbFromY, 0, -580},
      {t.rgbFromY, 235, 8173}, {t.rFromCr, 255, 6486}, {t.gFromCr, 255, -3304},
      {t.gFromCb, 0, 1602},    {t.bFromCb, 0, -8266},  {t.bFromCb, 128, 0},
  };
  for (const Entry& e : entries) EXPECT_EQ(e.table[e.index], e.value) << e.index;
}

TEST(ChromaShift, AcceptsRgbPackedAndPlanarFromHost12) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make("Config(1, 1, 7, 1, 1, 7)");
    // Walks the formats by number, so this loop and the >= below rely on the order of the format
    // constants.
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 4});
      const bool accepted =
          format == XRGB8888 || format == UYVY || format == YUYV || format >= YUV444Planar;
      if (accepted) {
        // Host 14 also gets PureTransform; host 12 must not see that flag.
        EXPECT_EQ(out.flags, version >= 14 ? AltFormats | PureTransform : AltFormats) << format;
      } else {
        EXPECT_FALSE(out.supported) << format;
      }
    }
  }
}

TEST(ChromaShift, SettingsAndScriptLines) {
  struct Case {
    const char* config;
    const char* settingsLine;
    const char* scriptLine;
  };
  // A nonzero flag such as 5, -1 or 9 is written back as 1, and 65539 keeps its low 16 bits, 3.
  // The settings line shows a disabled plane as Dis., but the script line still carries its
  // direction and shift.
  const Case cases[] = {
      {"Config(1, 1, 7, 1, 0, 3)", " Cb : 7 (L) Cr : 3 (R)", "Config(1, 1, 7, 1, 0, 3)"},
      {"Config(0, 1, 7, 5, 1, 65539)", " Cb : Dis. Cr : 3 (L)", "Config(0, 1, 7, 1, 1, 3)"},
      {"Config(-1, 0, 2, 0, 0, 4)", " Cb : 2 (R) Cr : Dis.", "Config(1, 0, 2, 0, 0, 4)"},
      {"Config(0, 0, 2, 0, 9, 4)", " Cb : Dis. Cr : Dis.", "Config(0, 0, 2, 0, 1, 4)"},
  };
  Loaded loaded(14);
  for (const Case& c : cases) {
    HostedFilter filter = loaded.Make(c.config);
    EXPECT_EQ(filter.SettingsLine(), c.settingsLine);
    EXPECT_EQ(filter.ScriptLine(), c.scriptLine);
  }
}

}  // namespace
