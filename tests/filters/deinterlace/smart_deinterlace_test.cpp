// Smart Deinterlace loaded from the module file and run by the test host: the output against a
// plain reading of its rules on every host interface, processor path and row spacing, the
// worked examples, the frame selection, and its texts and output description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"

namespace tovra {
namespace {

using testing::kModulePath;
using Rows = std::vector<std::vector<uint8_t>>;

struct Cpu {
  const char* name;
  int32_t flags;
  bool mmx;
};
const Cpu kCpus[] = {
    {"none", 0, false},
    {"MMX", CpuMmx, true},
    {"integer SSE", CpuMmx | CpuIntegerSse, true},
    {"SSE2 without integer SSE", CpuSse2, true},  // no routine of its own: the plain one
    {"all", kAllCpuFeatures, true},
};
bool RoundsUp(const Cpu& cpu) { return (cpu.flags & CpuIntegerSse) != 0; }

const FrameSpacing kSpacings[] = {
    {},
    {.padding = 3, .misalign = 7},
    {.padding = 5, .misalign = 2, .bottomUp = true},
};

// Rows in the order the filter walks them: bottom-up under the legacy bitmap.
Rows BufferRows(const Frame& frame, int32_t host) {
  Rows rows;
  for (int32_t b = 0; b < frame.height(); ++b) {
    const uint8_t* row = frame.Row(0, host < 12 ? frame.height() - 1 - b : b);
    rows.emplace_back(row, row + 4 * frame.width());
  }
  return rows;
}

bool StandsOut(int a, int v, int b, int t) {
  return (v > a) == (v > b) && std::abs(v - a) > t && std::abs(v - b) > t;
}

// The rules read plainly: blend frame, raw map, 10-of-25 cleaning, 5 x 4 growth, selection.
Rows Model(const Rows& in, int t, bool roundUp) {
  const int32_t h = static_cast<int32_t>(in.size()), w = static_cast<int32_t>(in[0].size() / 4);
  Rows blend = in;
  for (int32_t y = 0; y + 1 < h; ++y)
    for (int32_t i = 0; i < 4 * w; ++i)
      blend[y][i] = i % 4 == 3 && !roundUp ? in[y][i] : (in[y][i] + in[y + 1][i] + roundUp) >> 1;
  std::vector<std::vector<int>> raw(h, std::vector<int>(w)), clean = raw, grown = raw;
  for (int32_t y = 1; y + 1 < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        raw[y][x] |= StandsOut(in[y - 1][4 * x + c], in[y][4 * x + c], in[y + 1][4 * x + c], t);
  for (int32_t y = 2; y + 2 < h; ++y)
    for (int32_t x = 2; x + 2 < w; ++x) {
      int count = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) count += raw[y + dy][x + dx];
      clean[y][x] = raw[y][x] && count >= 10;
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (clean[y][x])
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -1; dx <= 2; ++dx) grown[y + dy][x + dx] = 1;
  Rows out = in;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (grown[y][x])
        for (int c = 0; c < 4; ++c) out[y][4 * x + c] = blend[y][4 * x + c];
  return out;
}

// Combed stripes with noise in the upper part, a smooth noisy gradient below, so that maps
// have solid areas, ragged edges and isolated marks.
void FillCombed(Frame& frame, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  for (int32_t y = 0; y < frame.height(); ++y)
    for (int32_t i = 0; i < 4 * frame.width(); ++i) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      const int noise = static_cast<int>(state >> 28);
      const int base = y < frame.height() / 2 ? ((y & 1) != 0 ? 170 : 60) : 2 * y + i / 8;
      frame.At(0, i, y) = static_cast<uint8_t>(base + noise);
    }
}

struct Instance {
  Instance(int32_t version, const Cpu& cpu, const std::string& script)
      : host({.interfaceVersion = version, .cpuFlags = cpu.flags, .mmxEnabled = cpu.mmx}),
        module(host, kModulePath),
        filter(host, *module.Find("Smart Deinterlace")) {
    filter.CallScript(script);
  }
  Host host;
  FilterModule module;
  HostedFilter filter;
};

// One frame through a started filter, in place.
Frame RunOnce(HostedFilter& filter, const Frame& source) {
  Frame frame = source;
  filter.Run(frame, frame);
  return frame;
}

TEST(SmartDeinterlace, FollowsTheRulesOnEveryHostPathAndSpacing) {
  for (int32_t version : {11, 12, 14}) {
    for (const Cpu& cpu : kCpus) {
      for (const FrameSpacing& spacing : kSpacings) {
        for (int threshold : {0, 10, 60}) {
          SCOPED_TRACE(::testing::Message()
                       << "host " << version << " " << cpu.name << " T " << threshold << " padding "
                       << spacing.padding << " bottomUp " << spacing.bottomUp);
          Instance smart(version, cpu, "Config(" + std::to_string(threshold) + ", 0, 1, 1, 0)");
          smart.filter.DescribeOutput({.format = XRGB8888, .width = 37, .height = 23}, spacing);
          smart.filter.Start();
          for (uint32_t n = 0; n < 2; ++n) {
            Frame source = smart.filter.MakeSourceFrame();
            FillCombed(source, n + 3 * threshold);
            const Frame out = RunOnce(smart.filter, source);
            EXPECT_EQ(BufferRows(out, version),
                      Model(BufferRows(source, version), threshold, RoundsUp(cpu)));
            EXPECT_TRUE(out.GuardsIntact() && out.PaddingIntact());
          }
          smart.filter.End();
        }
      }
    }
  }
}

TEST(SmartDeinterlace, WorkedExamples) {
  for (const Cpu& cpu : {kCpus[0], kCpus[4]}) {
    SCOPED_TRACE(cpu.name);
    Instance smart(14, cpu, "Config(10, 0, 1, 1, 0)");
    const int32_t w = 12, h = 10;
    smart.filter.DescribeOutput({.format = XRGB8888, .width = w, .height = h});
    smart.filter.Start();

    // Stripes: rows 0..h-2 of columns 1..w-1 become the blend, column 0 and the last row stay.
    Frame stripes = smart.filter.MakeSourceFrame();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) stripes.SetPixel32(x, y, (y & 1) != 0 ? 0xC8C8C8u : 0);
    const Frame out = RunOnce(smart.filter, stripes);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const bool blended = x >= 1 && y <= h - 2;
        EXPECT_EQ(out.Pixel32(x, y), blended ? 0x646464u : stripes.Pixel32(x, y)) << x << "," << y;
      }

    // A single combed pixel is cleaned away.
    Frame single = smart.filter.MakeSourceFrame();
    single.Fill(90);
    single.SetPixel32(5, 5, 0x5A5AFFu);
    EXPECT_TRUE(RunOnce(smart.filter, single).SamePicture(single));
    smart.filter.End();
  }

  Instance deaf(14, kCpus[4], "Config(255, 0, 1, 1, 0)");  // threshold 255 marks nothing
  deaf.filter.DescribeOutput({.format = XRGB8888, .width = 16, .height = 16});
  deaf.filter.Start();
  Frame noise = deaf.filter.MakeSourceFrame();
  noise.FillRandom(4);
  EXPECT_TRUE(RunOnce(deaf.filter, noise).SamePicture(noise));
}

TEST(SmartDeinterlace, OffsetAndPeriodChooseTheFramesTreated) {
  struct Case {
    const char* script;
    std::vector<int> treated;  // of frames 0..8
  };
  const Case cases[] = {
      {"Config(10, 3, 2, 1, 0)", {3, 5, 7}},
      {"Config(10, 0, 1, 1, 0)", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"Config(10, 6, 0, 1, 0)", {6, 7, 8}},  // period 0 from a script counts as 1
      {"Config(10, 2, 259, 1, 0)", {2, 5, 8}},
      {"Config(10, -1, 1, 1, 0)", {}},
  };
  for (const Case& c : cases) {
    Instance smart(14, kCpus[4], c.script);
    smart.filter.DescribeOutput({.format = XRGB8888, .width = 16, .height = 12});
    smart.filter.Start();
    Frame source = smart.filter.MakeSourceFrame();
    FillCombed(source, 1);
    std::vector<int> treated;
    for (int n = 0; n < 9; ++n)
      if (!RunOnce(smart.filter, source).SamePicture(source)) treated.push_back(n);
    EXPECT_EQ(treated, c.treated) << c.script;
    smart.filter.End();
  }
}

// The frames treated are chosen by their own numbers, in whatever order the host asks.
TEST(SmartDeinterlace, FramesAskedOutOfOrderAreChosenByTheirNumbers) {
  Instance smart(14, kCpus[4], "Config(10, 3, 2, 1, 0)");
  smart.filter.DescribeOutput({.format = XRGB8888, .width = 16, .height = 12});
  smart.filter.Start();
  Frame source = smart.filter.MakeSourceFrame();
  FillCombed(source, 1);
  for (int64_t n : {9, 2, 3, 4, 5, 0, 7, 8, 1}) {
    Frame frame = source;
    smart.filter.Run(frame, frame, n);
    EXPECT_EQ(!frame.SamePicture(source), n >= 3 && n % 2 == 1) << n;
  }
}

TEST(SmartDeinterlace, TextsDefinitionAndOutputDescription) {
  {  // one loaded module at a time: entry keeps module-wide state
    Instance smart(14, kCpus[4], "Config(10, 0, 1, 1, 0)");
    const FilterDefinition& definition = smart.filter.definition();
    EXPECT_STREQ(definition.name, "Smart Deinterlace v2.1.0");
    EXPECT_STREQ(definition.description, "Smart Deinterlace (Based Orvane). [MMX][SSE] Optimised.");
    EXPECT_STREQ(definition.scriptObject->methods[0].signature, "0iiiii");
    EXPECT_NE(definition.configure, nullptr);

    HostedFilter fresh(smart.host, definition);
    EXPECT_EQ(fresh.ScriptLine(), "Config(10, 0, 1, 1, 0)");
    EXPECT_EQ(fresh.SettingsLine(), " Threshold : 10 Offset : 0 1/N : 1");
    fresh.CallScript("Config(266, -294967296, 515, 258, 7)");
    EXPECT_EQ(fresh.ScriptLine(), "Config(10, -294967296, 3, 2, 1)");
    EXPECT_EQ(fresh.SettingsLine(), " Threshold : 10 Offset : -294967296 1/N : 3");
  }

  struct Output {
    int32_t version, format, flags;
  };
  for (const Output& o :
       {Output{14, XRGB8888, AltFormats | PureTransform}, Output{12, XRGB8888, AltFormats},
        Output{11, XRGB8888, AltFormats}, Output{14, YUYV, NotSupported},
        Output{12, YUV420Planar, NotSupported}, Output{14, Y8, NotSupported}}) {
    Instance instance(o.version, kCpus[4], "Config(10, 0, 1, 1, 0)");
    const OutputDescription out = instance.filter.DescribeOutput(
        {.format = o.format, .width = 16, .height = 8, .offset = 77});
    EXPECT_EQ(out.flags, o.flags) << o.version << " " << FormatName(o.format);
    if (out.supported) {
      EXPECT_EQ(out.stream.offset, 77u);
    }
  }
}

// Offset and period choose frames by their own number, also when the host seeks.
TEST(SmartDeinterlace, SeeksTreatTheFramesARunFromTheFrameJumpedToTreats) {
  for (const char* script :
       {"Config(10, 0, 1, 1, 0)", "Config(30, 1, 2, 1, 0)", "Config(20, 3, 4, 1, 0)"})
    EXPECT_TRUE(
        seek_check::SeeksMatchSequentialRuns({.filter = "Smart Deinterlace", .script = script}));
}

}  // namespace
}  // namespace tovra
