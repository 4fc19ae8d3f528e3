// VHS III through the substitute host: the script and settings lines, the conversion round
// trip with its two frames of lag in every format, the noise filters against a model of their
// rules, the transient improvement and the chroma shift on pictures known by hand, and seeks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "filters/noise/vhs_iii_kernels.h"
#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// As the members are built in declaration order, the module is loaded through a finished host and
// goes before it. The processor flags default to 0, so a test has to ask for the vector path.
struct Loaded {
  explicit Loaded(int32_t version = 14, int32_t cpuFlags = 0)
      : host({.interfaceVersion = version, .cpuFlags = cpuFlags}),
        module(host, tovra::testing::kModulePath) {}
  HostedFilter Make(const std::string& config) {
    HostedFilter made(host, *module.Find("VHS III"));
    // An empty text skips the script call and leaves the filter at its own defaults, which the
    // tests on defaults depend on.
    if (!config.empty()) made.CallScript(config);
    return made;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

// The script line of the settings that matter here; everything else at its default.
struct Line {
  // The flags are declared in the order of the script, which Text relies on when it lists them.
  // Designated initialisers also have to follow this order.
  bool luma = false, chroma = false, uvDti = false, uvFirst = false, uvTest = false;
  bool yDti = false, yFirst = false, yTest = false, shift = false;
  int lumaL1 = 5, lumaL2 = 8, chromaL1 = 14, chromaL2 = 20;
  int uvMax = 100, uvMin = 25, yMax = 200, yMin = 80;
  int lumaMode = 1, chromaMode = 2, uvSize1 = 8, uvSize2 = 4, ySize1 = 5, ySize2 = 3;
  int shiftSize = 7, direction = 1;
  std::string Text() const {
    // Puts two values into one number, the first in the upper 16 bits: 14 and 20 give 14 * 65536 +
    // 20 = 917524. The second must lie in 0 to 65535, or it would spill into the first.
    auto pack16 = [](int a, int b) { return std::to_string(a * 65536 + b); };
    // Puts four bytes into one number, the first on top: 1, 2, 8 and 4 give 16910340. The
    // additions match a bitwise merge as long as the values stay within 0 to 255.
    auto pack8 = [](int a, int b, int c, int d) {
      return std::to_string((a << 24) + (b << 16) + (c << 8) + d);
    };
    std::string s = "Config(";
    for (bool flag : {luma, chroma, uvDti, uvFirst, uvTest, yDti, yFirst, yTest, shift})
      s += flag ? "1, " : "0, ";
    return s + pack16(lumaL1, lumaL2) + ", " + pack16(chromaL1, chromaL2) + ", " +
           pack16(uvMax, uvMin) + ", " + pack16(yMax, yMin) + ", " +
           pack8(lumaMode, chromaMode, uvSize1, uvSize2) + ", " +
           pack8(ySize1, ySize2, shiftSize, direction) + ")";
  }
};

// This list is also the test for acceptance below: a format missing here is expected to be
// refused.
constexpr int32_t kFormats[] = {XRGB8888,     UYVY,         YUYV,         YUV444Planar,
                                YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar};

TEST(VhsIII, ScriptAndSettingsLines) {
  Loaded loaded;
  HostedFilter defaults = loaded.Make("");
  EXPECT_EQ(defaults.ScriptLine(),
            "Config(0, 0, 0, 0, 0, 0, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, "
            "84084481)");
  EXPECT_EQ(defaults.SettingsLine(), " Enable :");
  // Nonzero flags such as 7, -1 and 2 must come back as 1, while the packed numbers must come back
  // bit for bit. -16843010 has 254 in each of its four bytes; a top byte above 127 makes the
  // number negative.
  HostedFilter all = loaded.Make(
      "Config(1, 7, -1, 0, 1, 2, 0, 1, 1, 65537, -1, 131075, 262148, -16843010, 84084994)");
  EXPECT_EQ(all.SettingsLine(), " Enable : Y filter UV filter Dti (UV) Dti (Y) C. Shift");
  EXPECT_EQ(all.ScriptLine(),
            "Config(1, 1, 1, 0, 1, 1, 0, 1, 1, 65537, -1, 131075, 262148, -16843010, 84084994)");
  HostedFilter some = loaded.Make(Line{.chroma = true, .yDti = true}.Text());
  EXPECT_EQ(some.SettingsLine(), " Enable : UV filter Dti (Y)");
}

TEST(VhsIII, AcceptsEveryYCbCrLayoutAndRgbWithTwoFramesOfLag) {
  Loaded loaded;
  HostedFilter filter = loaded.Make("");
  for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
    const auto out = filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
    const bool accepted =
        std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
    EXPECT_EQ(out.supported, accepted) << format;
    if (accepted) {
      // The two frames of lag must be announced for each accepted layout, since the host has to
      // ask for that many frames beyond the wanted one.
      EXPECT_EQ(out.flags, AltFormats | LagFlags(2)) << format;
    }
  }
}

// What the conversion round trip gives for a byte of plane p of the format: RGB exactly, the
// fourth byte 0; YCbCr limited to the video range.
uint8_t RoundTrip(int32_t format, int plane, int32_t column, uint8_t byte) {
  if (format == XRGB8888) return column % 4 == 3 ? 0 : byte;
  // In planar formats the plane decides whether a byte is luma. The packed formats have just plane
  // 0, so there the column's parity decides: even bytes in YUYV, odd ones in UYVY.
  bool luma = plane == 0;
  if (format == YUYV) luma = column % 2 == 0;
  if (format == UYVY) luma = column % 2 == 1;
  // The two kinds differ at the upper end: 250 becomes 235 as luma and 240 as chroma, while 3
  // becomes 16 in both.
  return static_cast<uint8_t>(luma ? std::clamp<int>(byte, 16, 235)
                                   : std::clamp<int>(byte, 16, 240));
}

// Applies RoundTrip to the bytes of the rows, for a filter whose stages are off and which
// therefore just converts to its working samples and back.
Frame Expected(const Frame& input) {
  Frame out = input;
  for (int p = 0; p < out.planeCount(); ++p)
    for (int32_t y = 0; y < out.planeSize(p).rows; ++y)
      for (int32_t x = 0; x < out.planeSize(p).rowBytes; ++x)
        out.At(p, x, y) = RoundTrip(out.format(), p, x, input.At(p, x, y));
  return out;
}

TEST(VhsIII, DefaultsGiveTheFrameOfTwoCallsEarlierThroughTheRoundTrip) {
  const FrameSpacing spacings[] = {{}, {.padding = 12, .misalign = 4, .bottomUp = true}};
  struct Run {
    int32_t host, cpuFlags, format, width;
  };
  // Width 13 is odd and fills no whole block in the packed or subsampled formats. The second loop
  // adds the vector path for RGB, on a host of version 14 and on the older version 11.
  std::vector<Run> runs;
  for (int32_t format : kFormats)
    for (int32_t width : {16, 13}) runs.push_back({14, 0, format, width});
  for (int32_t width : {24, 20, 13}) {
    runs.push_back({14, CpuIntegerSse | CpuSse2, XRGB8888, width});
    runs.push_back({11, CpuIntegerSse | CpuSse2, XRGB8888, width});
  }
  for (const Run& r : runs)
    for (const FrameSpacing& spacing : spacings) {
      SCOPED_TRACE(::testing::Message() << "host " << r.host << " flags " << r.cpuFlags
                                        << " format " << r.format << " width " << r.width);
      Loaded loaded(r.host, r.cpuFlags);
      HostedFilter filter = loaded.Make("");
      filter.DescribeOutput(StreamFormat{.format = r.format, .width = r.width, .height = 6},
                            spacing);
      filter.Start();
      std::vector<Frame> inputs;
      for (uint32_t n = 0; n < 6; ++n) {
        Frame frame = filter.MakeSourceFrame();
        // A different seed per call makes the frames distinct, so a lag of one or three frames
        // would fail the comparison.
        frame.FillRandom(n * 7 + 1);
        inputs.push_back(frame);
        // The first two calls have no earlier frame to give and must leave the picture alone. From
        // call 2 on, the output is the input of call n - 2. Both the stored input and this
        // expectation are copies taken before Run overwrites the frame.
        const Frame expected = n < 2 ? frame : Expected(inputs[n - 2]);
        filter.Run(frame, frame);
        EXPECT_TRUE(frame.SamePicture(expected)) << "call " << n;
        EXPECT_TRUE(frame.GuardsIntact() && frame.PaddingIntact());
      }
      filter.End();
    }
}

TEST(VhsIII, StartRoundsTheShiftSizeToWholeChromaSamples) {
  struct Case {
    int32_t format;
    int size, stored;
  };
  // The step is the width of one chroma sample in pixels: 1 for RGB and 4:4:4, 2 for 4:2:2 and
  // 4:2:0, 4 for 4:1:1 and 4:1:0. Sizes go up to the next multiple, 9 to 12 for a step of 4. The
  // exception is 255, which goes to 254, as 256 does not fit the size's byte in the script.
  const Case cases[] = {
      {XRGB8888, 7, 7},     {YUYV, 7, 8},          {UYVY, 8, 8},         {YUV420Planar, 1, 2},
      {YUV411Planar, 7, 8}, {YUV410Planar, 9, 12}, {YUV444Planar, 9, 9}, {YUV422Planar, 255, 254}};
  for (const Case& c : cases) {
    Loaded loaded;
    HostedFilter filter = loaded.Make(Line{.shiftSize = c.size}.Text());
    filter.DescribeOutput(StreamFormat{.format = c.format, .width = 16, .height = 4});
    filter.Start();
    EXPECT_EQ(filter.ScriptLine(), Line{.shiftSize = c.stored}.Text()) << c.format;
    filter.End();
  }
}

// ---- The noise filters against a model, on 4:4:4 samples (16 per byte step) --------------

struct NoiseModel {
  // The levels are in byte steps and are multiplied by 16 where samples are compared. The weight
  // is the share of the fourth term in a mean whose other three terms count once.
  int level1, level2, weight;
  // Holds the last result for each position and component, interleaved by component. Filter must
  // be called for successive frames, as rule 0 feeds this value back.
  std::vector<int> running;

  // Division in C++ cuts toward zero, so negative sums need this detour: -7 over 2 gives -(8 / 2)
  // = -4, where plain division gives -3. Chroma samples are centred on zero and do go negative.
  static int Floor(int s, int d) { return s >= 0 ? s / d : -((-s + d - 1) / d); }
  // Divides by the total weight, weight + 3, and rounds halves upward. With weight 1, a sum of 10
  // is 2.5 and gives Floor(24, 8) = 3, while -10 gives Floor(-16, 8) = -2.
  int Mean(int s) const { return Floor(2 * s + weight + 3, 2 * (weight + 3)); }
  // Both neighbours must be near the centre, and their differences together must be small too.
  // With levels 5 and 8, differences of 5 and 4 steps fail because they add up to 9, while 5 and
  // -4 pass.
  bool Quiet(int c, int x1, int x2) const {
    const int d1 = c - x1, d2 = c - x2;
    return std::abs(d1) <= 16 * level1 && std::abs(d2) <= 16 * level1 &&
           std::abs(d1 + d2) <= 16 * level2;
  }
  // Samples of the frames of calls u − 4 … u at one position (missing ones unused), for each
  // of the `components` planes deciding together; returns the new centre samples.
  std::vector<int> Filter(const std::vector<std::array<int, 5>>& w, int u, size_t at) {
    // Every component has to be quiet for the rule to hold. So U and V get the same rule at a
    // position, and a change in one of them stops the filtering of both.
    auto all = [&](int a, int b) {
      for (const auto& s : w)
        if (!Quiet(s[2], s[a], s[b])) return false;
      return true;
    };
    std::vector<int> out;
    // Entry 2 is the frame being output, 0 and 1 come before it, 3 and 4 after it. The order of
    // the checks matters: two earlier frames win over two later ones, and one on either side comes
    // last. Rule 3 passes the centre through.
    int rule = 3;
    // The conditions on u keep out frames from before the start: rule 0 reaches back to call u - 4
    // and rule 2 to call u - 3. Rule 1 needs none, since the test begins at u = 2.
    if (u >= 4 && all(1, 0))
      rule = 0;
    else if (all(3, 4))
      rule = 1;
    else if (u >= 3 && all(1, 3))
      rule = 2;
    for (size_t k = 0; k < w.size(); ++k) {
      const auto& s = w[k];
      int& z = running[at * w.size() + k];
      int v = s[2];
      // The previous result enters here with the full weight. In the other two rules there is no
      // usable past, and the mean of the two neighbours takes its place.
      if (rule == 0) v = Mean(s[2] + s[1] + s[0] + weight * z);
      if (rule == 1) v = Mean(s[2] + s[3] + s[4] + weight * Floor(s[3] + s[4], 2));
      if (rule == 2) v = Mean(s[2] + s[1] + s[3] + weight * Floor(s[1] + s[3], 2));
      // The result is stored under each rule, the pass-through included, so the feedback restarts
      // from the new picture after a change. The zeros it begins with are not read: rule 0 needs u
      // of 4, and calls 2 and 3 have written by then.
      z = v;
      out.push_back(v);
    }
    return out;
  }
};

// Modes outside 1 to 3 are folded in: 0 counts as 1, and larger values such as 7 count as 3.
int Weight(int mode) { return mode <= 1 ? 1 : mode == 2 ? 4 : 8; }

// A noisy still picture with a moving band and a flash at frame 5, bytes inside 16 … 235.
uint8_t ClipByte(int x, int y, int n, int plane) {
  // The unsigned product wraps by definition, so the clip is the same in each run. The shift below
  // keeps the top 8 bits as noise.
  uint32_t noise = (static_cast<uint32_t>(x * 73 + y * 151 + n * 37 + plane * 11)) * 2654435761u;
  noise >>= 24;
  // The strength of the noise depends on the column: the remainder is taken by 1 + 3 * (x % 9), so
  // columns 0 and 9 are still and column 8 varies by up to 24. Positions on both sides of the
  // levels thus occur in one frame.
  int value = 60 + 40 * plane + static_cast<int>(noise % static_cast<uint32_t>(1 + x % 9 * 3));
  if (y == n % 5) value = 230 - value;
  if (n == 5 && x < 4) value = 220;
  return static_cast<uint8_t>(value);
}

TEST(VhsIII, NoiseFiltersFollowTheCentredRules) {
  struct Levels {
    int lumaL1, lumaL2, lumaMode, chromaL1, chromaL2, chromaMode;
  };
  // The luma levels of 0 in the second run let just identical samples pass as quiet. The last run
  // uses modes 0 and 7, which lie outside the buttons' range and exercise the folding in Weight.
  const Levels runs[] = {
      {5, 8, 1, 14, 20, 2}, {0, 0, 2, 3, 4, 3}, {12, 30, 3, 6, 9, 1}, {9, 9, 0, 20, 5, 7}};
  constexpr int W = 13, H = 5, kCalls = 11;
  for (const Levels& r : runs) {
    SCOPED_TRACE(::testing::Message() << r.lumaL1 << " " << r.lumaL2 << " " << r.lumaMode << " "
                                      << r.chromaL1 << " " << r.chromaL2 << " " << r.chromaMode);
    Loaded loaded;
    HostedFilter filter = loaded.Make(Line{.luma = true,
                                           .chroma = true,
                                           .lumaL1 = r.lumaL1,
                                           .lumaL2 = r.lumaL2,
                                           .chromaL1 = r.chromaL1,
                                           .chromaL2 = r.chromaL2,
                                           .lumaMode = r.lumaMode,
                                           .chromaMode = r.chromaMode}
                                          .Text());
    filter.DescribeOutput(StreamFormat{.format = YUV444Planar, .width = W, .height = H});
    filter.Start();
    NoiseModel luma{r.lumaL1, r.lumaL2, Weight(r.lumaMode), std::vector<int>(W * H)};
    // U and V share one model, so it needs two stored values per position; luma has a model of its
    // own with one.
    NoiseModel chroma{r.chromaL1, r.chromaL2, Weight(r.chromaMode), std::vector<int>(2 * W * H)};
    std::vector<Frame> inputs;
    for (int u = 0; u < kCalls; ++u) {
      Frame frame = filter.MakeSourceFrame();
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) frame.At(p, x, y) = ClipByte(x, y, u, p);
      inputs.push_back(frame);
      filter.Run(frame, frame);
      // The first two outputs carry no filtered frame. The model starts at call 2, with the first
      // frame as its centre, and is then called for each later one, as its feedback requires.
      if (u < 2) continue;
      Frame expected = inputs[u - 2];
      auto sample = [&](int p, int k, int x, int y) {
        // Index k stands for the frame of call u - 4 + k. Frames before the start are replaced by
        // frame 0 to keep the index valid; Filter does not use them, thanks to its conditions on
        // u.
        const int n = std::max(u - 4 + k, 0);
        return 16 * (inputs[n].At(p, x, y) - (p == 0 ? 0 : 128));
      };
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          std::array<int, 5> wy, wu, wv;
          for (int k = 0; k < 5; ++k) {
            wy[k] = sample(0, k, x, y);
            wu[k] = sample(1, k, x, y);
            wv[k] = sample(2, k, x, y);
          }
          const size_t at = static_cast<size_t>(y * W + x);
          const int ny = luma.Filter({wy}, u, at)[0];
          const std::vector<int> nuv = chroma.Filter({wu, wv}, u, at);
          // Adding 8 before the shift rounds to the nearest byte: 1607 gives 100 and 1608 gives
          // 101. For chroma, 128 is added back after the shift and before the limits.
          expected.At(0, x, y) = static_cast<uint8_t>(std::clamp((ny + 8) >> 4, 16, 235));
          for (int k = 0; k < 2; ++k)
            expected.At(1 + k, x, y) =
                static_cast<uint8_t>(std::clamp(((nuv[k] + 8) >> 4) + 128, 16, 240));
        }
      EXPECT_TRUE(frame.SamePicture(expected)) << "call " << u;
    }
    filter.End();
  }
}

// ---- Transient improvement and chroma shift ----------------------------------------------

std::vector<int16_t> Transient(const std::vector<int16_t>& in, const VhsDtiParams& p) {
  // The output starts at -1, which none of the expected rows contains, so a sample the kernel does
  // not write makes the comparison fail.
  std::vector<int16_t> out(in.size(), -1);
  VhsTransientRow(in.data(), out.data(), static_cast<int32_t>(in.size()), p);
  return out;
}

// Turns bytes into the working scale of 16 units per step, without the offset of 128 that chroma
// would have. A level of 80 is therefore 1280 here.
std::vector<int16_t> Samples(std::initializer_list<int> bytes) {
  std::vector<int16_t> s;
  for (int b : bytes) s.push_back(static_cast<int16_t>(16 * b));
  return s;
}

TEST(VhsIIITransient, TurnsModerateRampsIntoSteps) {
  // The luminance defaults: windows 5 and 3, levels 200 and 80 (short window 1920 and 768).
  const VhsDtiParams y{5, 3, 3200, 1280, 1920, 768, false};
  struct Case {
    const char* what;
    std::vector<int16_t> in, out;
    VhsDtiParams params;
  };
  // A step is measured to the sample one window size ahead. In the first ramp, index 2 holds 50
  // and index 7 holds 150; the 100 between them lies within 80 and 200, so samples 2 to 6 keep 50
  // and index 7 starts the new level.
  const Case cases[] = {
      // Long steps of 50, 75, then 100 two samples before the ramp: 50 is held over five
      // samples and the line jumps where the ramp ends.
      {"a ramp from 50 to 150 becomes a step",
       Samples({50, 50, 50, 50, 75, 100, 125, 150, 150, 150, 150, 150, 150, 150}),
       Samples({50, 50, 50, 50, 50, 50, 50, 150, 150, 150, 150, 150, 150, 150}), y},
      {"in test mode the held samples are marked",
       Samples({50, 50, 50, 50, 75, 100, 125, 150, 150, 150, 150, 150, 150, 150}),
       Samples({50, 50, 125, 125, 125, 125, 125, 150, 150, 150, 150, 150, 150, 150}),
       VhsDtiParams{5, 3, 3200, 1280, 1920, 768, true}},
      {"a step of exactly Level Max is not a transition",
       Samples({50, 50, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250}),
       Samples({50, 50, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250}), y},
      {"a step of exactly Level Min is not a transition",
       Samples({50, 50, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130}),
       Samples({50, 50, 130, 130, 130, 130, 130, 130, 130, 130, 130, 130}),
       VhsDtiParams{5, 5, 3200, 1280, 3200, 1280, false}},
      // The long step reaches 250 (too high); the short one, 100, holds 0 for three samples;
      // the test resumes at 100, whose long step of 150 holds it over five.
      {"the short window catches what the long one passes",
       Samples({0, 20, 40, 100, 100, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250}),
       Samples({0, 0, 0, 100, 100, 100, 100, 100, 250, 250, 250, 250, 250, 250, 250}), y},
      {"a hold that reaches the last size-1 samples ends there",
       Samples({10, 10, 10, 60, 60, 60, 60, 60}), Samples({10, 10, 10, 60, 60, 60, 60, 60}),
       VhsDtiParams{5, 3, 3200, 640, 1920, 384, false}},
      {"a line shorter than the window is copied", Samples({0, 200, 0}), Samples({0, 200, 0}), y},
  };
  for (const Case& c : cases) EXPECT_EQ(Transient(c.in, c.params), c.out) << c.what;
}

// One 4:4:4 frame (16 x 2) through three calls with the line; the third call's output.
Frame ThroughThreeCalls(const std::string& line, const Frame& picture) {
  // The third call returns the first frame because of the lag of two. With the same picture in all
  // three calls, the neighbours in time are equal to it, so what changes comes from the stages
  // within a frame.
  Loaded loaded;
  HostedFilter filter = loaded.Make(line);
  filter.DescribeOutput(StreamFormat{
      .format = picture.format(), .width = picture.width(), .height = picture.height()});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  // Run works in place, so the picture has to be written again before each call; otherwise the
  // second call would be fed the output of the first.
  for (int n = 0; n < 3; ++n) {
    for (int p = 0; p < picture.planeCount(); ++p)
      for (int32_t y = 0; y < picture.planeSize(p).rows; ++y)
        for (int32_t x = 0; x < picture.planeSize(p).rowBytes; ++x)
          frame.At(p, x, y) = picture.At(p, x, y);
    filter.Run(frame, frame);
  }
  filter.End();
  return frame;
}

TEST(VhsIII, ChromaShiftMovesColourWholeSamples) {
  // The bytes run from 40 to 192, inside the video range, so the limits of the round trip leave
  // them alone and a difference can come just from the shift. The plane number is added to tell U
  // from V.
  Frame picture(YUV444Planar, 16, 2);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 16; ++x) picture.At(p, x, y) = static_cast<uint8_t>(40 + 10 * x + p);
  const Frame left = ThroughThreeCalls(Line{.shift = true, .shiftSize = 3}.Text(), picture);
  const Frame right =
      ThroughThreeCalls(Line{.shift = true, .shiftSize = 3, .direction = 2}.Text(), picture);
  for (int p = 0; p < 3; ++p)
    for (int x = 0; x < 16; ++x) {
      // Shifting left by 3 takes chroma from three columns further right. Columns 13 to 15 have no
      // source and become 128, which is neutral chroma; luma stays in place.
      const int moved = p == 0 ? picture.At(0, x, 1) : x < 13 ? picture.At(p, x + 3, 1) : 128;
      EXPECT_EQ(left.At(p, x, 1), moved) << "left plane " << p << " x " << x;
      const int back = p == 0 ? picture.At(0, x, 1) : x >= 3 ? picture.At(p, x - 3, 1) : 128;
      EXPECT_EQ(right.At(p, x, 1), back) << "right plane " << p << " x " << x;
    }
  // 7 pixels on packed 4:2:2 are stored as 8 and move the chroma by 4 pairs.
  Frame packed(YUYV, 16, 1);
  for (int x = 0; x < 32; ++x) packed.At(0, x, 0) = static_cast<uint8_t>(30 + 5 * x);
  const Frame shifted = ThroughThreeCalls(Line{.shift = true, .shiftSize = 7}.Text(), packed);
  for (int x = 0; x < 32; ++x) {
    const bool luma = x % 2 == 0;
    // Eight pixels are four groups of 4 bytes, so a chroma byte comes from 16 bytes further on.
    // From byte 16 the source lies outside the 32-byte row, and 128 is expected.
    const int want = luma ? packed.At(0, x, 0) : x + 16 < 32 ? packed.At(0, x + 16, 0) : 128;
    EXPECT_EQ(shifted.At(0, x, 0), want) << "byte " << x;
  }
}

TEST(VhsIII, TransientStagesBeforeAndAfterTheNoiseFilters) {
  // A ramp in Y and in U: both orders sharpen a still picture the same way, and the marks of
  // test mode show as 125 (luminance) and 128 + 125 limited to 240 (chrominance).
  Frame picture(YUV444Planar, 16, 1);
  // This is the ramp of the kernel cases, extended to 16 samples, so the same step at index 7 is
  // expected from the whole filter.
  const int ramp[16] = {50, 50, 50, 50, 75, 100, 125, 150, 150, 150, 150, 150, 150, 150, 150, 150};
  for (int x = 0; x < 16; ++x) {
    picture.At(0, x, 0) = static_cast<uint8_t>(ramp[x]);
    picture.At(1, x, 0) = static_cast<uint8_t>(ramp[x]);
    picture.At(2, x, 0) = 128;
  }
  for (bool first : {false, true}) {
    // The chroma levels and sizes are set to the luma defaults, so the same ramp gives the same
    // hold in both. The luma noise filter may run as well: the mean of equal samples in a still
    // picture is that sample.
    const Frame sharp = ThroughThreeCalls(Line{.luma = true,
                                               .uvDti = true,
                                               .uvFirst = first,
                                               .yDti = true,
                                               .yFirst = first,
                                               .uvMax = 200,
                                               .uvMin = 80,
                                               .uvSize1 = 5,
                                               .uvSize2 = 3}
                                              .Text(),
                                          picture);
    const Frame marked = ThroughThreeCalls(Line{.uvDti = true,
                                                .uvFirst = first,
                                                .uvTest = true,
                                                .yDti = true,
                                                .yFirst = first,
                                                .yTest = true,
                                                .uvMax = 200,
                                                .uvMin = 80,
                                                .uvSize1 = 5,
                                                .uvSize2 = 3}
                                               .Text(),
                                           picture);
    for (int x = 0; x < 16; ++x) {
      // Samples 2 to 6 are held at 50 and the line jumps at 7. In test mode the same five samples
      // are marked, and the rest must show the untouched ramp.
      const int step = x < 7 ? 50 : 150;
      EXPECT_EQ(sharp.At(0, x, 0), step) << first << " x " << x;
      const bool held = x >= 2 && x < 7;
      EXPECT_EQ(marked.At(0, x, 0), held ? 125 : ramp[x]) << first << " x " << x;
      EXPECT_EQ(marked.At(1, x, 0), held ? 240 : ramp[x]) << first << " x " << x;
    }
  }
}

// A jump to the frame right after the last source frame run (output p + 3 after output p) is
// the sequential run itself, which no filter can tell from play; the requests avoid it.
TEST(VhsIII, SeeksGiveTheOutputOfARunFromTheFrameJumpedTo) {
  // The stages are all on, with the luma improvement before the noise filters and the chroma one
  // after them, so state kept by either order would show up after a jump.
  const std::string all =
      Line{.luma = true, .chroma = true, .uvDti = true, .yDti = true, .yFirst = true, .shift = true}
          .Text();
  // The requests mix play, a repeated frame (9, 9), jumps back (9 to 0, 20 to 0) and jumps ahead
  // by 4 and 17 frames (1 to 5, 3 to 20). After each jump, results stored from the earlier
  // position must not leak into the output.
  for (int32_t format : {XRGB8888, YUYV, YUV420Planar})
    for (int32_t host : {12, 14})
      EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns(
          {.filter = "VHS III",
           .script = all,
           .stream = {.format = format, .width = 32, .height = 16, .frameCount = 40},
           .requests = {5, 6, 7, 8, 9, 9, 0, 1, 5, 6, 2, 3, 20, 0, 1, 2},
           .host = host}))
          << format << " host " << host;
}

}  // namespace
