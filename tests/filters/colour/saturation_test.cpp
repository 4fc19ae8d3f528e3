// Sat/Hue/Bright/Contr loaded from the module file and run by the test host: the pictures the
// settings must give on each layout, identical bytes on every processor path and pitch, and the
// settings and script lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using testing::kModulePath;

// A name for failure messages and the processor flags that the host reports to the filter.
struct CpuPath {
  const char* name;
  int32_t flags;
};
// The "sse2" entry carries the integer SSE flag too, so each path adds to the one before it.
const CpuPath kPaths[] = {{"plain", 0}, {"isse", CpuIntegerSse}, {"sse2", CpuIntegerSse | CpuSse2}};

// The odd padding and misalignment move row starts off the boundaries that vector code prefers,
// and the last entry also stores the rows from the bottom up.
const FrameSpacing kSpacings[] = {
    {}, {.padding = 3, .misalign = 7}, {.padding = 5, .misalign = 2, .bottomUp = true}};

const int32_t kFormats[] = {XRGB8888,     Y8,           UYVY,         YUYV,        YUV444Planar,
                            YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar};

// The tests fill this with designated initialisers, which must name the members in the order
// declared here. The defaults describe a 9 by 5 RGB picture on the SSE2 path.
struct OneRun {
  std::string script;
  int32_t format = XRGB8888;
  int32_t width = 9, height = 5;
  int32_t host = 14;
  int32_t cpuFlags = CpuIntegerSse | CpuSse2;
  FrameSpacing spacing{};
};

// Runs one frame through a fresh instance, in place as the host does; `fill` sets the input.
Frame RunOnce(const OneRun& run, const std::function<void(Frame&)>& fill) {
  // The locals are destroyed in reverse order, so the filter goes before the module that holds its
  // code, and the module before the host. The script runs before the output is described and the
  // filter started, so both see the final settings.
  Host host({.interfaceVersion = run.host, .cpuFlags = run.cpuFlags, .mmxEnabled = true});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Sat/Hue/Bright/Contr"));
  filter.CallScript(run.script);
  const OutputDescription out = filter.DescribeOutput(
      StreamFormat{.format = run.format, .width = run.width, .height = run.height}, run.spacing);
  EXPECT_TRUE(out.supported);
  // The filter must ask for no separate output buffer, because the same frame is passed below as
  // source and destination.
  EXPECT_FALSE(out.separateBuffers);
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  fill(frame);
  filter.Run(frame, frame);
  filter.End();
  // Guards and padding are checked after the run, so a write past the picture or between its rows
  // fails every test that goes through here, whatever the pixels look like.
  EXPECT_TRUE(frame.GuardsIntact());
  EXPECT_TRUE(frame.PaddingIntact());
  return frame;
}

// The run overwrites its own frame, so callers build the input a second time with the same seed.
// The default of 7 must therefore match their FillRandom(7); a caller that uses another seed has
// to pass it here as well.
Frame RunRandom(const OneRun& run, uint32_t seed = 7) {
  return RunOnce(run, [seed](Frame& frame) { frame.FillRandom(seed); });
}

// Every byte of a plane, each mapped from the input's byte by `expect`.
void ExpectPlaneMapped(const Frame& in, const Frame& out, int plane,
                       const std::function<int(int value, int column)>& expect) {
  // Columns count bytes, not pixels, so an RGB pixel takes four of them. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  const PlaneSize size = in.planeSize(plane);
  for (int32_t y = 0; y < size.rows; ++y)
    for (int32_t x = 0; x < size.rowBytes; ++x)
      ASSERT_EQ(out.At(plane, x, y), expect(in.At(plane, x, y), x))
          << "plane " << plane << " byte " << x << " row " << y;
}

int Clamp(int value, int low, int high) { return std::clamp(value, low, high); }

TEST(Saturation, DefaultsClampYCbCrToVideoRangeUnlessFullRange) {
  const OneRun run{.script = "Config(0, 0, 0, 0, 0, 0)", .format = YUV420Planar, .height = 6};
  Frame in(YUV420Planar, 9, 6);
  in.FillRandom(7);
  const Frame out = RunRandom(run);
  ExpectPlaneMapped(in, out, 0, [](int v, int) { return Clamp(v, 16, 235); });
  ExpectPlaneMapped(in, out, 1, [](int v, int) { return Clamp(v, 16, 240); });
  ExpectPlaneMapped(in, out, 2, [](int v, int) { return Clamp(v, 16, 240); });

  // With full range and all adjustments at zero nothing is limited, so the output must equal the
  // input exactly.
  OneRun full = run;
  full.script = "Config(0, 0, 0, 0, 0, 1)";
  EXPECT_TRUE(RunRandom(full).SamePicture(in));
}

TEST(Saturation, DefaultsKeepRgbColoursAndClearTheFourthByte) {
  for (int32_t host : {9, 12, 14}) {
    SCOPED_TRACE(host);
    const OneRun run{.script = "Config(0, 0, 0, 0, 0, 0)", .host = host};
    Frame in(XRGB8888, 9, 5);
    in.FillRandom(7);
    const Frame out = RunRandom(run);
    // Byte 3 of each four-byte pixel is random on input and must come out as 0 for each of the
    // host versions tried.
    ExpectPlaneMapped(in, out, 0, [](int v, int x) { return x % 4 == 3 ? 0 : v; });
  }
}

// The luma samples of plane 0: every byte, or every other one of a packed layout.
bool IsLumaByte(int32_t format, int column) {
  // YUYV stores luma in the even bytes and UYVY in the odd ones. In the other YCbCr layouts the
  // whole of plane 0 is luma.
  if (format == YUYV) return column % 2 == 0;
  if (format == UYVY) return column % 2 == 1;
  return true;
}

void ExpectLuma(const Frame& in, const Frame& out, const std::function<int(int)>& expect) {
  const PlaneSize size = in.planeSize(0);
  for (int32_t y = 0; y < size.rows; ++y)
    for (int32_t x = 0; x < size.rowBytes; ++x)
      if (IsLumaByte(in.format(), x)) {
        ASSERT_EQ(out.At(0, x, y), expect(in.At(0, x, y))) << "byte " << x << " row " << y;
      }
}

TEST(Saturation, BrightnessAndContrastScaleLuma) {
  struct Case {
    const char* script;
    // Brightness is added before the contrast factor: with 10 and +100, luma 100 becomes (100 +
    // 10) * 2 = 220, not 210. Contrast -100 makes the factor 0, which leaves the lower limit, 16
    // or 0, whatever the brightness.
    std::function<int(int)> luma;
  };
  const Case cases[] = {
      {"Config(0, 0, 10, 100, 0, 0)", [](int y) { return Clamp(2 * y + 20, 16, 235); }},
      {"Config(0, 0, 10, 100, 0, 1)", [](int y) { return Clamp(2 * y + 20, 0, 255); }},
      {"Config(0, 0, 0, -100, 0, 0)", [](int) { return 16; }},
      {"Config(0, 0, 0, -100, 0, 1)", [](int) { return 0; }},
      {"Config(0, 0, 55, -100, 1, 1)", [](int) { return 0; }},
  };
  for (const Case& c : cases) {
    for (int32_t format : {Y8, YUV422Planar, YUYV, UYVY}) {
      SCOPED_TRACE(std::string(c.script) + " " + FormatName(format));
      Frame in(format, 10, 5);
      in.FillRandom(7);
      // The width is even because packed layouts share one chroma pair between two pixels.
      const Frame out = RunRandom({.script = c.script, .format = format, .width = 10});
      ExpectLuma(in, out, c.luma);
    }
  }
}

// Chroma bytes of packed layouts, and the chroma planes.
void ExpectChroma(const Frame& in, const Frame& out, const std::function<int(int)>& expect) {
  // Three planes mean that chroma has planes of its own. Otherwise it is interleaved in plane 0,
  // in the bytes that IsLumaByte turns down. A Y8 frame would pass without a single comparison.
  if (in.planeCount() == 3) {
    for (int plane : {1, 2})
      ExpectPlaneMapped(in, out, plane, [&](int v, int) { return expect(v); });
    return;
  }
  const int32_t format = in.format();
  const PlaneSize size = in.planeSize(0);
  for (int32_t y = 0; y < size.rows; ++y)
    for (int32_t x = 0; x < size.rowBytes; ++x)
      if (!IsLumaByte(format, x)) {
        ASSERT_EQ(out.At(0, x, y), expect(in.At(0, x, y))) << x;
      }
}

TEST(Saturation, BlackAndWhiteMakesChromaNeutralAndKeepsLumaRules) {
  for (int32_t format : {YUYV, UYVY, YUV420Planar, YUV410Planar}) {
    SCOPED_TRACE(FormatName(format));
    // The arguments are saturation, hue, brightness, contrast, black and white, and full range.
    // Saturation 50 and hue 90 are set so that black and white has something to override. The size
    // of 12 by 8 divides evenly by the 4 by 4 chroma blocks of YUV410.
    const OneRun run{
        .script = "Config(50, 90, 10, 100, 1, 0)", .format = format, .width = 12, .height = 8};
    Frame in(format, 12, 8);
    in.FillRandom(7);
    const Frame out = RunRandom(run);
    ExpectChroma(in, out, [](int) { return 128; });
    ExpectLuma(in, out, [](int v) { return Clamp(2 * v + 20, 16, 235); });
  }
}

TEST(Saturation, SaturationScalesChromaAroundNeutral) {
  // Saturation -100 flattens chroma to 128; +100 doubles its distance from 128.
  struct Case {
    const char* script;
    // With +100, chroma 100 becomes 2 * 100 - 128 = 72, while 200 gives 272 and is limited to 255,
    // or to 240 in video range.
    std::function<int(int)> chroma;
  };
  const Case cases[] = {
      {"Config(-100, 0, 0, 0, 0, 1)", [](int) { return 128; }},
      {"Config(100, 0, 0, 0, 0, 1)", [](int c) { return Clamp(2 * c - 128, 0, 255); }},
      {"Config(100, 0, 0, 0, 0, 0)", [](int c) { return Clamp(2 * c - 128, 16, 240); }},
  };
  for (const Case& c : cases) {
    for (int32_t format : {YUYV, YUV444Planar}) {
      SCOPED_TRACE(std::string(c.script) + " " + FormatName(format));
      Frame in(format, 10, 5);
      in.FillRandom(9);
      // Seed 9 is given to both the expected input and the run; the default seed would compare two
      // unrelated pictures.
      ExpectChroma(in, RunRandom({.script = c.script, .format = format, .width = 10}, 9), c.chroma);
    }
  }
}

TEST(Saturation, HueTurnsOnlyPlanarChroma) {
  // Hue 180 mirrors (Cb, Cr) through the neutral point: 128 + x becomes about 128 - x.
  for (int32_t format : {YUV444Planar, YUV420Planar, YUV411Planar}) {
    SCOPED_TRACE(FormatName(format));
    Frame in(format, 12, 8);
    in.FillRandom(3);
    // Chroma kept in the range where neither input nor result is clamped.
    for (int plane : {1, 2}) {
      // The remainder lies in 0..176, so chroma lies in 40..216. That range maps onto itself under
      // 256 - v: 40 becomes 216 and 216 becomes 40.
      const PlaneSize size = in.planeSize(plane);
      for (int32_t y = 0; y < size.rows; ++y)
        for (int32_t x = 0; x < size.rowBytes; ++x)
          in.At(plane, x, y) = static_cast<uint8_t>(40 + in.At(plane, x, y) % 177);
    }
    const Frame out = RunOnce(
        {.script = "Config(0, 180, 0, 0, 0, 1)", .format = format, .width = 12, .height = 8},
        [&](Frame& frame) {
          // The prepared picture is copied row by row, because the frame made by the host may have
          // a different pitch from `in`.
          for (int p = 0; p < 3; ++p) {
            const PlaneSize size = in.planeSize(p);
            for (int32_t y = 0; y < size.rows; ++y)
              std::copy_n(in.Row(p, y), size.rowBytes, frame.Row(p, y));
          }
        });
    // Turning by 180 degrees takes 128 + x to 128 - x, which is 256 - v. The results must match
    // exactly, with no allowance for rounding.
    for (int plane : {1, 2}) ExpectPlaneMapped(in, out, plane, [](int v, int) { return 256 - v; });
    ExpectPlaneMapped(in, out, 0, [](int v, int) { return v; });
  }
  // Packed chroma ignores hue.
  Frame in(YUYV, 10, 5);
  // All other settings are neutral and the range is full, so an unchanged picture shows that hue
  // had no effect.
  in.FillRandom(7);
  EXPECT_TRUE(RunRandom({.script = "Config(0, 180, 0, 0, 0, 1)", .format = YUYV, .width = 10})
                  .SamePicture(in));
}

TEST(Saturation, FullDesaturationOfRgbIsTheGreyPicture) {
  for (const char* adjust : {"0, 0", "-20, 40", "100, 100"}) {
    SCOPED_TRACE(adjust);
    const Frame grey =
        RunRandom({.script = std::string("Config(0, 0, ") + adjust + ", 1, 0)", .width = 10});
    // Saturation -100 in colour must reach the same bytes as the black and white switch, under the
    // same brightness and contrast.
    const Frame flat =
        RunRandom({.script = std::string("Config(-100, 0, ") + adjust + ", 0, 0)", .width = 10});
    EXPECT_TRUE(flat.SamePicture(grey));
    // Two equal pictures could both be wrong, so one row is also checked for equal red, green and
    // blue and a cleared fourth byte.
    for (int32_t x = 0; x < 10; ++x) {
      const uint32_t pixel = grey.Pixel32(x, 2);
      EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
      EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
      EXPECT_EQ(pixel >> 24, 0u);
    }
  }
}

TEST(Saturation, LargeSettingsSaturateInsteadOfWrapping) {
  // White with brightness 255 and contrast +100 stays white (a 16-bit sum would wrap to black);
  // factors above 2 keep scaling instead of wrapping their table entries.
  struct Case {
    const char* script;
    // Contrast 300 is a factor of 4, so 60 becomes 240 and 70 would become 280, limited to 255.
    // Brightness comes first here too: (255 - 255) * 4 is 0, whereas scaling first would leave 765
    // and end at 255.
    uint8_t in, out;  // an RGB grey level and what it becomes
  };
  const Case cases[] = {
      {"Config(0, 0, 255, 100, 0, 0)", 255, 255}, {"Config(0, 0, 0, 300, 0, 0)", 60, 240},
      {"Config(0, 0, 0, 300, 0, 0)", 70, 255},    {"Config(0, 0, -255, 300, 0, 0)", 255, 0},
      {"Config(0, 0, 255, 100, 1, 0)", 255, 255},
  };
  for (const Case& c : cases) {
    for (const CpuPath& path : kPaths) {
      SCOPED_TRACE(std::string(c.script) + " " + path.name);
      const Frame out = RunOnce({.script = c.script, .width = 6, .cpuFlags = path.flags},
                                [&](Frame& frame) { frame.Fill(c.in); });
      // The level is repeated in the three colour bytes and the top byte stays 0, so 240 gives
      // 0x00F0F0F0, although Fill sets the input's fourth byte as well.
      const uint32_t grey = c.out * 0x010101u;
      for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(out.Pixel32(x, 1), grey) << x;
    }
  }
}

TEST(Saturation, EveryPathAndPitchGivesTheSameBytes) {
  // These cover neutral, ordinary, oversized and black and white settings, and the ends of the
  // signed 16-bit range, where the paths are likeliest to differ in overflow or rounding.
  const char* scripts[] = {"Config(0, 0, 0, 0, 0, 0)",
                           "Config(35, 20, -12, 18, 0, 0)",
                           "Config(-60, -45, 30, -30, 0, 1)",
                           "Config(400, 0, 200, 250, 0, 0)",
                           "Config(-32768, 32767, 32767, -32768, 0, 0)",
                           "Config(20, 10, 5, 60, 1, 0)"};
  for (const char* script : scripts) {
    for (int32_t format : kFormats) {
      // One odd and one even width, so that both a leftover pixel and a row without one are run.
      for (int32_t width : {7, 8}) {
        SCOPED_TRACE(std::string(script) + " " + FormatName(format) + " width " +
                     std::to_string(width));
        // The reference comes from the plain path with default spacing. This test shows only that
        // the paths agree; whether the values are right is left to the tests above.
        const Frame reference = RunRandom(
            {.script = script, .format = format, .width = width, .height = 8, .cpuFlags = 0});
        for (const CpuPath& path : kPaths)
          for (const FrameSpacing& spacing : kSpacings)
            EXPECT_TRUE(RunRandom({.script = script,
                                   .format = format,
                                   .width = width,
                                   .height = 8,
                                   .cpuFlags = path.flags,
                                   .spacing = spacing})
                            .SamePicture(reference))
                << path.name << " padding " << spacing.padding;
      }
    }
  }
}

TEST(Saturation, RefusesFormatsItDoesNotHandle) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  for (int32_t format : {XRGB1555, RGB565, RGB888}) {
    // A new instance for each format, so that one refusal cannot influence the next answer.
    HostedFilter filter(host, *module.Find("Sat/Hue/Bright/Contr"));
    EXPECT_FALSE(
        filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8}).supported)
        << FormatName(format);
  }
}

TEST(Saturation, SettingsAndScriptLines) {
  struct Case {
    const char* script;
    // In black and white the settings line leaves out saturation and hue, which then have no
    // effect, but the script line still writes them so that they are not lost.
    const char* settings;
    const char* line;
  };
  const Case cases[] = {
      {"Config(0, 0, 0, 0, 0, 0)", " Sat : +0% Hue : +0\xB0 Bright : +0 Contr : +0%",
       "Config(0, 0, 0, 0, 0, 0)"},
      {"Config(-20, -45, -7, 30, 0, 1)",
       " Full YCbCr Sat : -20% Hue : -45\xB0 Bright : -7 Contr : +30%",
       "Config(-20, -45, -7, 30, 0, 1)"},
      {"Config(-20, 10, 5, -100, 1, 0)", " B&W Mode Bright : +5 Contr : -100%",
       "Config(-20, 10, 5, -100, 1, 0)"},
      // Each number keeps its low 16 bits as a signed value; the flags are any non-zero value.
      {"Config(65535, 32768, 70000, -1, 7, -3)", " Full YCbCr B&W Mode Bright : +4464 Contr : -1%",
       "Config(-1, -32768, 4464, -1, 1, 1)"},
  };
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HostedFilter filter(host, *module.Find("Sat/Hue/Bright/Contr"));
    filter.CallScript(c.script);
    EXPECT_EQ(filter.SettingsLine(), c.settings);
    // The line is written from the stored values, not copied from the call: 70000 comes back as
    // 70000 - 65536 = 4464, 32768 as -32768, and the flags 7 and -3 as 1.
    EXPECT_EQ(filter.ScriptLine(), c.line);
  }
}

}  // namespace
}  // namespace tovra
