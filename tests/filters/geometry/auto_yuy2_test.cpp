// Auto YUY2 loaded from the module file and run by the test host: every output layout and mode
// against a model of the rules, on odd widths, padded and bottom-up frames, with and without
// SSE2; the worked cases of the rules; the output description, Start's checks and the texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filters/geometry/auto_yuy2_model.h"
#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using auto_yuy2_model::Model;
using testing::kModulePath;

// Runs the filter as a host would and compares its frames with the model, with hand-worked values
// or with a second run on other CPU flags. Loaded owns the host and the module, and Make gives a
// filter already configured by a script line. A test then describes the output, starts the filter,
// asks it for a source frame and passes that to Convert, which also checks that nothing outside
// the picture was written. The description comes before the frames because it supplies their
// format and size.
constexpr int32_t kLayouts[] = {YUYV, UYVY, YUV422Planar};

// Gives the first argument of Config; a format other than the two packed ones counts as planar, 2.
int OutputFormatOf(int32_t format) { return format == YUYV ? 0 : format == UYVY ? 1 : 2; }

std::string Script(int output, int mode, int threshold) {
  return "Config(" + std::to_string(output) + ", " + std::to_string(mode) + ", " +
         std::to_string(threshold) + ")";
}

// With cpuFlags at 0 the host also reports MMX as off, so the defaults exercise the plain code.
struct Loaded {
  explicit Loaded(int32_t version = 14, int32_t cpuFlags = 0)
      : host({.interfaceVersion = version, .cpuFlags = cpuFlags, .mmxEnabled = cpuFlags != 0}),
        module(host, kModulePath) {}
  // The filter works with this object's host and module, so the Loaded must outlive it.
  HostedFilter Make(const std::string& script) {
    HostedFilter filter(host, *module.Find("Auto YUY2"));
    filter.CallScript(script);
    return filter;
  }
  // Declared before the module, so the host exists when the module is loaded and is still there
  // when it is released.
  Host host;
  FilterModule module;
};

// Runs one frame through a started filter and answers the destination.
Frame Convert(HostedFilter& filter, const Frame& source) {
  // The filter gets a copy, so that a write into its source shows up against the untouched
  // original.
  Frame in = source;
  Frame out = filter.MakeDestinationFrame();
  filter.Run(in, out);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a frame.
  EXPECT_TRUE(in.SamePicture(source)) << "the source changed";
  EXPECT_TRUE(out.GuardsIntact() && out.PaddingIntact()) << "wrote outside the picture";
  return out;
}

// A source whose chroma is smooth in every third column and random elsewhere, so that the
// adaptive modes meet combed and progressive places side by side.
void FillMixed(Frame& frame, uint32_t seed) {
  // The random fill comes first, as it would overwrite the smooth columns. Those rise by 5 per
  // row, so no row is a local extremum and they are never combed. At the largest size used here
  // (67 x 32) the top value is 40 + 75 + 40 + 33 = 188, so the ramp does not wrap past 255.
  frame.FillRandom(seed);
  for (int p = 1; p < 3; ++p)
    for (int32_t k = 0; k < frame.planeSize(p).rows; ++k)
      for (int32_t i = 0; i < frame.planeSize(p).samples; i += 3)
        frame.Row(p, k)[i] = static_cast<uint8_t>(40 + 5 * k + 20 * p + i);
}

::testing::AssertionResult SameFrame(const Frame& actual, const Frame& expected) {
  int plane = 0;
  int32_t column = 0, y = 0;
  if (!actual.FirstDifference(expected, &plane, &column, &y)) return ::testing::AssertionSuccess();
  // The casts make the samples print as numbers rather than as characters.
  return ::testing::AssertionFailure() << "plane " << plane << " byte " << column << " of row " << y
                                       << ": " << int(actual.At(plane, column, y)) << " instead of "
                                       << int(expected.At(plane, column, y));
}

TEST(AutoYuy2, EveryLayoutAndModeFollowsTheRules) {
  struct Size {
    int32_t width, height;
  };
  // Every height is a multiple of 4, so each mode accepts each size. Height 8 has no row between
  // the four top and four bottom ones, and so nothing for the adaptive modes to judge.
  const Size sizes[] = {{4, 8}, {5, 12}, {22, 16}, {37, 20}, {67, 8}, {33, 24}};
  // Each spacing is used for source and output alike; the second one combines padding,
  // misalignment and bottom-up rows.
  const FrameSpacing spacings[] = {{}, {.padding = 5, .misalign = 3, .bottomUp = true}};
  for (int32_t cpu : {0, CpuIntegerSse | CpuSse2}) {
    Loaded loaded(14, cpu);
    for (const int32_t layout : kLayouts) {
      // 9 stands for the modes above 3, which must convert like progressive.
      for (const int mode : {0, 1, 2, 3, 9}) {
        for (const int threshold : {0, 4, 60}) {
          // Modes 0 and 1 do not look at the threshold, so one value is enough. Mode 9 is not
          // below 2 and runs with all three.
          if (mode < 2 && threshold != 4) continue;
          for (const Size& size : sizes) {
            for (const FrameSpacing& spacing : spacings) {
              SCOPED_TRACE(::testing::Message()
                           << FormatName(layout) << " mode " << mode << " threshold " << threshold
                           << " " << size.width << "x" << size.height << " cpu " << cpu
                           << " padding " << spacing.padding);
              HostedFilter filter = loaded.Make(Script(OutputFormatOf(layout), mode, threshold));
              const OutputDescription out = filter.DescribeOutput(
                  {.format = YUV420Planar, .width = size.width, .height = size.height}, spacing,
                  spacing);
              // Stops here if the layout is refused, since Start and the frames below rely on the
              // description.
              ASSERT_TRUE(out.supported);
              ASSERT_EQ(out.stream.format, layout);
              filter.Start();
              Frame source = filter.MakeSourceFrame();
              // The seed depends only on width and mode, so a failing case can be repeated with
              // the same picture.
              FillMixed(source, static_cast<uint32_t>(size.width * 7 + mode));
              EXPECT_TRUE(SameFrame(Convert(filter, source),
                                    Model(source, mode, threshold).Expected(layout)));
              filter.End();
            }
          }
        }
      }
    }
  }
}

// The whole frame, not only its rows: every width from 4 to 67 and heights up to 32. One
// module at a time: its entry keeps module-wide state.
TEST(AutoYuy2, Sse2AndPlainGiveTheSameFrames) {
  struct Case {
    int32_t layout;
    int mode;
    int32_t width, height;
  };
  std::vector<Case> cases;
  for (const int32_t layout : kLayouts)
    for (const int mode : {0, 1, 2, 3})
      for (int32_t height = 8; height <= 32; height += mode == 0 ? 2 : 4)
        for (int32_t width = 4; width <= 67; ++width)
          cases.push_back({layout, mode, width, height});
  // results[0] holds the plain frames and results[1] the SSE2 ones. Both are filled in the order
  // of cases, so index i means the same case in each.
  std::vector<Frame> results[2];
  const int32_t flags[2] = {0, CpuIntegerSse | CpuSse2};
  for (int path = 0; path < 2; ++path) {
    Loaded loaded(14, flags[path]);
    for (const Case& c : cases) {
      HostedFilter filter = loaded.Make(Script(OutputFormatOf(c.layout), c.mode, 4));
      filter.DescribeOutput({.format = YUV420Planar, .width = c.width, .height = c.height});
      filter.Start();
      Frame source = filter.MakeSourceFrame();
      // The seed must not depend on the path, or the two runs would convert different pictures.
      FillMixed(source, static_cast<uint32_t>(c.width * c.height));
      results[path].push_back(Convert(filter, source));
      filter.End();
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Stops at the first differing case, so that one fault does not print thousands of messages.
    ASSERT_TRUE(SameFrame(results[1][i], results[0][i]))
        << FormatName(c.layout) << " mode " << c.mode << " " << c.width << "x" << c.height;
  }
}

// One chroma column (width 2) with the given chroma rows in both planes; the output's chroma
// per row, read from the planar layout.
std::vector<int> ChromaColumn(int mode, int threshold, const std::vector<int>& cb,
                              const std::vector<int>& cr) {
  Loaded loaded;
  HostedFilter filter = loaded.Make(Script(2, mode, threshold));
  // Each chroma row stands for two output rows: ten values make a frame 20 rows high. cr must have
  // at least as many values as cb, because the loop below indexes both by the length of cb.
  const int32_t height = static_cast<int32_t>(2 * cb.size());
  // Width 4 is the narrowest that Start accepts. It gives two chroma columns, of which only column
  // 0 is set and read.
  filter.DescribeOutput({.format = YUV420Planar, .width = 4, .height = height});
  filter.Start();
  Frame source = filter.MakeSourceFrame();
  // Gives the luma and the second chroma column a defined flat value.
  source.Fill(16);
  for (size_t k = 0; k < cb.size(); ++k) {
    source.Row(1, static_cast<int32_t>(k))[0] = static_cast<uint8_t>(cb[k]);
    source.Row(2, static_cast<int32_t>(k))[0] = static_cast<uint8_t>(cr[k]);
  }
  const Frame out = Convert(filter, source);
  std::vector<int> column;
  // Only Cb is returned. Cr still matters, because a comb in it alone changes how Cb is converted
  // or painted.
  for (int32_t y = 0; y < height; ++y) column.push_back(out.Row(1, y)[0]);
  return column;
}

TEST(AutoYuy2, WorkedColumns) {
  // Progressive: 0, 100, 100, 100 gives 0, 25, 75, 100 on the first four rows.
  const std::vector<int> progressive = ChromaColumn(0, 4, {0, 100, 100, 100}, {0, 100, 100, 100});
  // Row 1 is (3 * 0 + 100 + 2) >> 2 = 25, row 2 is (3 * 100 + 0 + 2) >> 2 = 75, and row 0 is
  // copied.
  EXPECT_EQ(std::vector<int>(progressive.begin(), progressive.begin() + 4),
            (std::vector<int>{0, 25, 75, 100}));
  // Interlaced: rows 2 and 3 of 0, 80, 160, 240 are R(0, 160) = 60 and Q(80, 240) = 100.
  const std::vector<int> interlaced = ChromaColumn(1, 4, {0, 80, 160, 240}, {0, 80, 160, 240});
  // (5 * 0 + 3 * 160 + 4) >> 3 = 484 >> 3 = 60.
  EXPECT_EQ(interlaced[2], 60);
  // (7 * 80 + 240 + 4) >> 3 = 804 >> 3 = 100.
  EXPECT_EQ(interlaced[3], 100);

  // Chroma rows alternating 60 / 200 are combed everywhere at threshold 4 (automatic equals
  // interlaced; test paints rows 4 to h - 5) and nowhere at 141 (rows 4 to h - 5 progressive).
  const std::vector<int> alternating = {60, 200, 60, 200, 60, 200, 60, 200, 60, 200};
  // The two plain conversions serve as building blocks: the adaptive results below are put
  // together from their rows.
  const std::vector<int> interlacedOut = ChromaColumn(1, 4, alternating, alternating);
  const std::vector<int> progressiveOut = ChromaColumn(0, 4, alternating, alternating);
  EXPECT_EQ(ChromaColumn(2, 4, alternating, alternating), interlacedOut);
  std::vector<int> painted = interlacedOut;
  // Covers rows 4 to 15 of 20. Writing y + 4 < size avoids subtracting from an unsigned size.
  for (size_t y = 4; y + 4 < painted.size(); ++y) painted[y] = 239;
  EXPECT_EQ(ChromaColumn(3, 4, alternating, alternating), painted);
  std::vector<int> untouched = interlacedOut;
  // Neighbours differ by 140, just short of 141, so the middle rows turn progressive while the
  // four rows at each end stay interlaced.
  for (size_t y = 4; y + 4 < untouched.size(); ++y) untouched[y] = progressiveOut[y];
  // With nothing combed, automatic and test must agree, as there is nothing to paint.
  EXPECT_EQ(ChromaColumn(2, 141, alternating, alternating), untouched);
  EXPECT_EQ(ChromaColumn(3, 141, alternating, alternating), untouched);

  // A combed place only in Cr counts; smooth gradients never do.
  const std::vector<int> ramp = {10, 30, 50, 70, 90, 110, 130, 150, 170, 190};
  // Cb is the smooth ramp here, so the 239 found in its rows can only come from the comb in Cr.
  const std::vector<int> onlyCr = ChromaColumn(3, 4, ramp, alternating);
  for (size_t y = 4; y + 4 < onlyCr.size(); ++y) EXPECT_EQ(onlyCr[y], 239) << "row " << y;
  std::vector<int> rampInterlaced = ChromaColumn(1, 4, ramp, ramp);
  std::vector<int> rampExpected = rampInterlaced;
  const std::vector<int> rampProgressive = ChromaColumn(0, 4, ramp, ramp);
  // A ramp has differences of 20, well above the threshold of 4, but no local extremum; the middle
  // rows are therefore progressive.
  for (size_t y = 4; y + 4 < rampExpected.size(); ++y) rampExpected[y] = rampProgressive[y];
  EXPECT_EQ(ChromaColumn(2, 4, ramp, ramp), rampExpected);

  // Height 8 has no adaptive group: automatic and test equal interlaced.
  const std::vector<int> eight = {60, 200, 60, 200};
  EXPECT_EQ(ChromaColumn(2, 4, eight, eight), ChromaColumn(1, 4, eight, eight));
  EXPECT_EQ(ChromaColumn(3, 4, eight, eight), ChromaColumn(1, 4, eight, eight));
}

TEST(AutoYuy2, FlatChromaStaysFlatAndPackedPairsCarryLumaAndChroma) {
  for (const int32_t layout : kLayouts) {
    for (const int mode : {0, 1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << FormatName(layout) << " mode " << mode);
      Loaded loaded(14, CpuSse2);
      // Threshold 0 is the strictest check that flat chroma is not combed: the differences of 0
      // reach it, and only the need for a real peak or dip keeps mode 3 from painting.
      HostedFilter filter = loaded.Make(Script(OutputFormatOf(layout), mode, 0));
      filter.DescribeOutput({.format = YUV420Planar, .width = 5, .height = 8});
      filter.Start();
      Frame source = filter.MakeSourceFrame();
      // Neighbouring samples differ in both directions, so a shifted or swapped luma sample is
      // noticed.
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 5; ++x) source.Row(0, y)[x] = static_cast<uint8_t>(10 * y + x);
      // The two planes hold different values, so exchanging Cb and Cr cannot go unnoticed.
      source.FillPlane(1, 77);
      source.FillPlane(2, 201);
      const Frame out = Convert(filter, source);
      for (int32_t y = 0; y < 8; ++y) {
        const uint8_t* row = out.Row(0, y);
        const auto luma = [&](int x) { return static_cast<uint8_t>(10 * y + x); };
        if (layout == YUV422Planar) {
          // Width 5 gives three chroma samples per row.
          for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out.Row(1, y)[i], 77);
            EXPECT_EQ(out.Row(2, y)[i], 201);
          }
          for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(row[x], luma(x));
          continue;
        }
        // The last pair of the odd width repeats the last luma sample.
        const std::vector<uint8_t> expected =
            layout == YUYV ? std::vector<uint8_t>{luma(0), 77,  luma(1), 201, luma(2), 77,
                                                  luma(3), 201, luma(4), 77,  luma(4), 201}
                           : std::vector<uint8_t>{77,  luma(0), 201, luma(1), 77,  luma(2),
                                                  201, luma(3), 77,  luma(4), 201, luma(4)};
        // Three pairs of four bytes make the 12 bytes of a row.
        EXPECT_EQ(std::vector<uint8_t>(row, row + 12), expected) << "row " << y;
      }
    }
  }
}

// Only the second pair is combed, so the test shows that painting stays within its own pair and
// within rows 4 to h - 5.
TEST(AutoYuy2, TestModePaintsPackedPairsLightGrey) {
  for (const int32_t layout : {YUYV, UYVY}) {
    Loaded loaded;
    HostedFilter filter = loaded.Make(Script(OutputFormatOf(layout), 3, 4));
    filter.DescribeOutput({.format = YUV420Planar, .width = 4, .height = 12});
    filter.Start();
    Frame source = filter.MakeSourceFrame();
    source.Fill(50);
    // Cr jumps by 200 from row to row while Cb stays at 50, so one combed plane is enough to paint
    // the pair.
    for (int32_t k = 0; k < 6; ++k) source.Row(2, k)[1] = (k % 2 != 0) ? 220 : 20;  // Cr, pair 1
    const Frame out = Convert(filter, source);
    const std::vector<uint8_t> grey = layout == YUYV ? std::vector<uint8_t>{180, 128, 180, 128}
                                                     : std::vector<uint8_t>{128, 180, 128, 180};
    for (int32_t y = 0; y < 12; ++y) {
      const uint8_t* pair0 = out.Row(0, y);
      const uint8_t* pair1 = pair0 + 4;
      // Luma and both chroma planes are 50 in the first pair, so it must come out as four times 50
      // in each row.
      EXPECT_EQ(std::vector<uint8_t>(pair0, pair0 + 4), std::vector<uint8_t>(4, 50)) << y;
      // With height 12 the judged rows are 4 to 7.
      const bool paintedRow = y >= 4 && y < 8;
      // Compares two truths, so it also fails when a row outside 4 to 7 is painted.
      EXPECT_EQ(std::vector<uint8_t>(pair1, pair1 + 4) == grey, paintedRow) << "row " << y;
    }
  }
}

TEST(AutoYuy2, DescribesItsOutputOnlyFor420FromHost12) {
  struct Case {
    int32_t host;
    std::string script;
    int32_t sourceFormat;
    int32_t flags;         // NotSupported when refused
    int32_t outputFormat;  // when accepted
  };
  // PureTransform is expected on host 14 and not on host 12. The output number counts modulo 256:
  // 257 acts as 1 and gives UYVY, while 3 and 255 name no layout and are refused.
  const Case cases[] = {
      {14, "Config(0, 0, 4)", YUV420Planar, SeparateBuffers | AltFormats | PureTransform, YUYV},
      {12, "Config(1, 2, 4)", YUV420Planar, SeparateBuffers | AltFormats, UYVY},
      {14, "Config(2, 3, 4)", YUV420Planar, SeparateBuffers | AltFormats | PureTransform,
       YUV422Planar},
      {14, "Config(257, 1, 4)", YUV420Planar, SeparateBuffers | AltFormats | PureTransform, UYVY},
      {14, "Config(3, 0, 4)", YUV420Planar, NotSupported, 0},
      {14, "Config(255, 0, 4)", YUV420Planar, NotSupported, 0},
      {14, "Config(0, 0, 4)", YUV422Planar, NotSupported, 0},
      {14, "Config(0, 0, 4)", YUYV, NotSupported, 0},
      {14, "Config(0, 0, 4)", XRGB8888, NotSupported, 0},
      {14, "Config(0, 0, 4)", YUV410Planar, NotSupported, 0},
      {11, "Config(0, 0, 4)", XRGB8888, NotSupported, 0},
      {9, "Config(2, 0, 4)", XRGB8888, NotSupported, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "host " << c.host << " " << c.script << " " << FormatName(c.sourceFormat));
    Loaded loaded(c.host);
    HostedFilter filter = loaded.Make(c.script);
    const OutputDescription out =
        filter.DescribeOutput({.format = c.sourceFormat, .width = 20, .height = 16});
    EXPECT_EQ(out.flags, c.flags);
    // A refused case has no output stream to compare.
    if (c.flags == NotSupported) continue;
    EXPECT_EQ(out.stream.format, c.outputFormat);
    // The size stays that of the source; only the chroma gets more rows.
    EXPECT_EQ(out.stream.width, 20);
    EXPECT_EQ(out.stream.height, 16);
    EXPECT_EQ(out.depth, 0);
    EXPECT_TRUE(out.hostPicksPitch);
    EXPECT_EQ(out.lag, 0);
  }
}

TEST(AutoYuy2, StartRefusesSizesTheRowPatternsDoNotCover) {
  struct Case {
    int mode;
    int32_t width, height;
    const char* message;  // null: accepted
  };
  // The rows also fix the order of the checks: 4 x 6 in mode 1 reports the minimum size and not
  // the multiple of 4, and height 11 in mode 3 reports the multiple of 4 and not of 2. Mode 7 is
  // checked like progressive.
  const Case cases[] = {
      {0, 4, 8, nullptr},
      {3, 4, 8, nullptr},
      {0, 3, 8, "Size must be at least 4x8 !"},
      {1, 4, 6, "Size must be at least 4x8 !"},
      {0, 4, 10, nullptr},
      {0, 4, 9, "Vertical size must be multiple of 2 !"},
      {7, 4, 9, "Vertical size must be multiple of 2 !"},
      {1, 4, 10, "Vertical size must be multiple of 4 in this mode !"},
      {2, 5, 14, "Vertical size must be multiple of 4 in this mode !"},
      {3, 6, 11, "Vertical size must be multiple of 4 in this mode !"},
      {2, 6, 12, nullptr},
  };
  Loaded loaded;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << c.width << "x" << c.height);
    HostedFilter filter = loaded.Make(Script(2, c.mode, 4));
    // The description accepts these sizes too; refusing them is left to Start.
    ASSERT_TRUE(
        filter.DescribeOutput({.format = YUV420Planar, .width = c.width, .height = c.height})
            .supported);
    try {
      filter.Start();
      // Reached only when Start returned, so a case that expects a message fails here.
      EXPECT_EQ(c.message, nullptr);
      Frame source = filter.MakeSourceFrame();
      source.FillRandom(1);
      // An accepted size is also converted, so that Convert can check for writes outside the
      // picture.
      Convert(filter, source);
    } catch (const HostError& error) {
      // If a case expected to pass is refused, comparing with "accepted" makes the failure show
      // the message received.
      EXPECT_STREQ(error.what(), c.message != nullptr ? c.message : "accepted");
    }
  }
}

// A mode changed after Start (as the preview does) whose rows do not fit the height that Start
// accepted converts the frame as progressive, every row written.
TEST(AutoYuy2, AFieldAwareModeAfterStartOnAHeightItDoesNotFitConvertsAsProgressive) {
  for (const int mode : {1, 2, 3}) {
    Loaded loaded;
    // Starts as progressive, because height 10 is even but not a multiple of 4 and Start would
    // refuse it in the other modes.
    HostedFilter filter = loaded.Make(Script(0, 0, 4));
    filter.DescribeOutput({.format = YUV420Planar, .width = 6, .height = 10});
    filter.Start();
    // Changes the mode without a new Start, so the size check is not repeated and the filter
    // itself has to fall back.
    filter.CallScript(Script(0, mode, 4));
    Frame source = filter.MakeSourceFrame();
    FillMixed(source, 5);
    // The model is built with mode 0 whatever the script asked for, and SameFrame compares the
    // whole picture, so a row left unwritten would show.
    EXPECT_TRUE(SameFrame(Convert(filter, source), Model(source, 0, 4).Expected(YUYV)))
        << "mode " << mode;
  }
}

TEST(AutoYuy2, DefinitionSettingsAndScriptLines) {
  Loaded loaded;
  // Found by the short name, although the definition's own name also carries the version.
  const FilterDefinition* definition = loaded.module.Find("Auto YUY2");
  ASSERT_NE(definition, nullptr);
  EXPECT_STREQ(definition->name, "Auto YUY2 v1.2.0");
  EXPECT_STREQ(definition->description,
               "Convert Planar4:2:0 to severals 4:2:2 modes. [SSE2] Optimised.");
  EXPECT_NE(definition->configure, nullptr);
  // The three i match the three integers that Config takes: output, mode and threshold.
  EXPECT_STREQ(definition->scriptObject->methods[0].signature, "0iii");

  struct Case {
    const char* script;  // null: the defaults
    const char* settings;
    const char* scriptLine;
  };
  // The settings text names the threshold only for Automatic and Test. Arguments keep their low
  // byte, so 256, 259, 260 become 0, 3, 4. Output 7 and mode 4 are written back unchanged, though
  // the text shows them as Unknown and Progressive.
  const Case cases[] = {
      {nullptr, " Output : Planar 4:2:2 Mode : Progressive", "Config(2, 0, 4)"},
      {"Config(0, 1, 9)", " Output : YUY2 Mode : Interlaced", "Config(0, 1, 9)"},
      {"Config(1, 2, 30)", " Output : UYVY Mode : Automatic Threshold : 30", "Config(1, 2, 30)"},
      {"Config(2, 3, 255)", " Output : Planar 4:2:2 Mode : Test Threshold : 255",
       "Config(2, 3, 255)"},
      {"Config(256, 259, 260)", " Output : YUY2 Mode : Test Threshold : 4", "Config(0, 3, 4)"},
      {"Config(7, 4, 1)", " Output : Unknown Mode : Progressive", "Config(7, 4, 1)"},
  };
  for (const Case& c : cases) {
    // A new filter for each case, so that no settings carry over and the null script really shows
    // the defaults.
    HostedFilter filter(loaded.host, *definition);
    if (c.script != nullptr) filter.CallScript(c.script);
    EXPECT_EQ(filter.SettingsLine(), c.settings);
    EXPECT_EQ(filter.ScriptLine(), c.scriptLine);
    // Both forms of the script line must be the same text.
    EXPECT_EQ(filter.LegacyScriptLine(), c.scriptLine);
  }
}

}  // namespace
}  // namespace tovra
