// VHS I and VHS II through the substitute host, call by call, against a model of their rules
// over frame sequences with still, noisy, moving and flashing areas; then pictures whose
// outcome is known by hand, the settings texts and the output description.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

struct Loaded {
  explicit Loaded(int32_t version = 14)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  HostedFilter Make(const char* filter, const std::string& config) {
    HostedFilter made(host, *module.Find(filter));
    made.CallScript(config);
    return made;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

std::string Script(int level1, int level2, int mode) {
  return "Config(" + std::to_string(level1) + ", " + std::to_string(level2) + ", " +
         std::to_string(mode) + ")";
}

// ---- The model, on R, G, B of every pixel ----------------------------------------------------

using Rgb = std::array<int, 3>;
using Picture = std::vector<Rgb>;

Picture PictureOf(const Frame& frame) {
  Picture p;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const uint32_t v = frame.Pixel32(x, y);
      p.push_back({static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                   static_cast<int>(v & 255)});
    }
  return p;
}

// Writes R, G, B over the frame's pixels, keeping their fourth bytes.
void Paint(Frame& frame, const Picture& p) {
  size_t i = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x, ++i) {
      const uint32_t keep = frame.Pixel32(x, y) & 0xFF000000u;
      frame.SetPixel32(x, y, keep | static_cast<uint32_t>(p[i][0] << 16 | p[i][1] << 8 | p[i][2]));
    }
}

struct Model {
  int level1, level2, weight;
  std::vector<Picture> frames;
  Picture running;

  Model(int l1, int l2, int mode)
      : level1(l1),
        level2(l2),
        weight(mode <= 1   ? 1
               : mode == 2 ? 4
                           : 8) {}

  int Mean(int sum) const { return (2 * sum + weight + 3) / (2 * (weight + 3)); }
  bool Quiet(const Rgb& c, const Rgb& x1, const Rgb& x2) const {
    for (int k = 0; k < 3; ++k) {
      const int d1 = c[k] - x1[k], d2 = c[k] - x2[k];
      if (std::abs(d1) > level1 || std::abs(d2) > level1 || std::abs(d1 + d2) > level2)
        return false;
    }
    return true;
  }
  void StartRunning(const Picture& a, const Picture& b) {
    running.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i)
      for (int k = 0; k < 3; ++k) running[i][k] = (a[i][k] + b[i][k]) / 2;
  }
  // VHS I's rule for frame n against n − 1 and n − 2.
  Picture Backward(size_t n) {
    Picture out = frames[n];
    for (size_t i = 0; i < out.size(); ++i) {
      const Rgb &c = frames[n][i], &x1 = frames[n - 1][i], &x2 = frames[n - 2][i];
      const bool quiet = Quiet(c, x1, x2);
      for (int k = 0; k < 3; ++k) {
        if (quiet) {
          out[i][k] = Mean(c[k] + x1[k] + x2[k] + weight * running[i][k]);
          running[i][k] = out[i][k];
        } else {
          running[i][k] = (c[k] + x1[k]) / 2;
        }
      }
    }
    return out;
  }
  // VHS II's centred rules for frame n − 2.
  Picture Centred(size_t n) {
    Picture out = frames[n - 2];
    for (size_t i = 0; i < out.size(); ++i) {
      const Rgb &p2 = frames[n - 4][i], &p1 = frames[n - 3][i], &c = frames[n - 2][i],
                &f1 = frames[n - 1][i], &f2 = frames[n][i];
      for (int k = 0; k < 3; ++k) {
        if (Quiet(c, p1, p2)) {
          out[i][k] = Mean(c[k] + p1[k] + p2[k] + weight * running[i][k]);
        } else if (Quiet(c, f1, f2)) {
          out[i][k] = Mean(c[k] + f1[k] + f2[k] + weight * ((f1[k] + f2[k]) / 2));
        } else if (Quiet(c, p1, f1)) {
          out[i][k] = Mean(c[k] + p1[k] + f1[k] + weight * ((p1[k] + f1[k]) / 2));
        }
        running[i][k] = out[i][k];
      }
    }
    return out;
  }
};

// Frame n of a clip: a still area with noise of growing strength from left to right, a band
// that moves, and a flash at frame 5.
Picture ClipFrame(int w, int h, int n, uint32_t seed) {
  Picture p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb v;
      for (int k = 0; k < 3; ++k) {
        uint32_t noise =
            (static_cast<uint32_t>(x * 73 + y * 151 + n * 37 + k * 11) ^ seed) * 2654435761u;
        noise >>= 24;
        const int strength = 1 + x % 9 * 2;
        int value = 60 + 40 * k + static_cast<int>(noise % static_cast<uint32_t>(strength));
        if (y == (n % h)) value = 250 - value;  // the moving band
        if (n == 5 && x < w / 3) value = 255;   // the flash
        v[k] = value;
      }
      p.push_back(v);
    }
  return p;
}

struct Levels {
  int level1, level2, mode;
};

TEST(VhsI, MatchesTheModelCallByCall) {
  const Levels runs[] = {{12, 16, 1}, {0, 0, 2}, {6, 30, 3}, {20, 9, 0}, {65535, 65535, 9}};
  const FrameSpacing spacings[] = {{}, {.padding = 8, .misalign = 3, .bottomUp = true}};
  for (int32_t version : {9, 11, 14}) {
    Loaded loaded(version);
    for (const Levels& r : runs)
      for (const FrameSpacing& spacing : spacings) {
        HostedFilter filter = loaded.Make("VHS I", Script(r.level1, r.level2, r.mode));
        filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 19, .height = 7}, spacing);
        filter.Start();
        Model model(r.level1, r.level2, r.mode);
        for (int n = 0; n < 9; ++n) {
          Frame frame = filter.MakeSourceFrame();
          frame.FillRandom(static_cast<uint32_t>(n));
          Paint(frame, ClipFrame(19, 7, n, 0x5EED));
          model.frames.push_back(PictureOf(frame));
          Picture want = model.frames.back();
          if (n == 1) model.StartRunning(model.frames[0], model.frames[1]);
          if (n >= 2) want = model.Backward(static_cast<size_t>(n));
          Frame expected = frame;
          Paint(expected, want);  // the fourth bytes stay as they were
          filter.Run(frame, frame);
          EXPECT_TRUE(frame.SamePicture(expected))
              << "host " << version << " " << Script(r.level1, r.level2, r.mode) << " call " << n;
          EXPECT_TRUE(frame.GuardsIntact() && frame.PaddingIntact());
        }
        filter.End();
      }
  }
}

TEST(VhsII, MatchesTheModelCallByCall) {
  const Levels runs[] = {{12, 16, 1}, {0, 0, 2}, {6, 30, 3}, {20, 9, 0}, {65535, 65535, 9}};
  const FrameSpacing spacings[] = {{}, {.padding = 8, .misalign = 3, .bottomUp = true}};
  for (int32_t version : {9, 11, 14}) {
    Loaded loaded(version);
    for (const Levels& r : runs)
      for (const FrameSpacing& spacing : spacings) {
        HostedFilter filter = loaded.Make("VHS II", Script(r.level1, r.level2, r.mode));
        filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 19, .height = 7}, spacing);
        filter.Start();
        Model model(r.level1, r.level2, r.mode);
        for (int n = 0; n < 11; ++n) {
          Frame frame = filter.MakeSourceFrame();
          frame.FillRandom(static_cast<uint32_t>(n));
          Paint(frame, ClipFrame(19, 7, n, 0xC0DE));
          model.frames.push_back(PictureOf(frame));
          Frame expected = frame;  // the first two calls leave the destination alone
          if (n == 2) model.StartRunning(model.frames[0], model.frames[1]);
          if (n == 2 || n == 3) Paint(expected, model.Backward(static_cast<size_t>(n)));
          if (n >= 4) Paint(expected, model.Centred(static_cast<size_t>(n)));
          filter.Run(frame, frame);
          EXPECT_TRUE(frame.SamePicture(expected))
              << "host " << version << " " << Script(r.level1, r.level2, r.mode) << " call " << n;
          EXPECT_TRUE(frame.GuardsIntact() && frame.PaddingIntact());
        }
        filter.End();
      }
  }
}

// One pixel's R, G, B through a few calls of a 1 x 1 picture.
std::vector<Rgb> Through(const char* name, const std::string& script,
                         const std::vector<Rgb>& inputs) {
  Loaded loaded;
  HostedFilter filter = loaded.Make(name, script);
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 1, .height = 1});
  filter.Start();
  std::vector<Rgb> outputs;
  for (const Rgb& in : inputs) {
    Frame frame = filter.MakeSourceFrame();
    frame.SetPixel32(0, 0, 0xAB000000u | static_cast<uint32_t>(in[0] << 16 | in[1] << 8 | in[2]));
    filter.Run(frame, frame);
    const uint32_t v = frame.Pixel32(0, 0);
    EXPECT_EQ(v >> 24, 0xABu) << "the fourth byte is not written";
    outputs.push_back({static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                       static_cast<int>(v & 255)});
  }
  return outputs;
}

TEST(VhsI, KnownPixels) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<Rgb> in, out;
  };
  const Case cases[] = {
      {"a still pixel stays",
       Script(12, 16, 1),
       {{90, 90, 90}, {90, 90, 90}, {90, 90, 90}, {90, 90, 90}},
       {{90, 90, 90}, {90, 90, 90}, {90, 90, 90}, {90, 90, 90}}},
      // Flicker by L1: quiet; the running value starts at 92, T[90 + 94 + 90 + 92] = 92.
      {"flicker by L1 is averaged",
       Script(4, 16, 1),
       {{90, 90, 90}, {94, 94, 94}, {90, 90, 90}},
       {{90, 90, 90}, {94, 94, 94}, {92, 92, 92}}},
      {"flicker by L1 + 1 passes",
       Script(4, 16, 1),
       {{90, 90, 90}, {95, 95, 95}, {90, 90, 90}},
       {{90, 90, 90}, {95, 95, 95}, {90, 90, 90}}},
      {"one moving component keeps the whole pixel",
       Script(12, 16, 1),
       {{90, 90, 90}, {91, 150, 91}, {92, 90, 92}},
       {{90, 90, 90}, {91, 150, 91}, {92, 90, 92}}},
      // Mode 3 weights the running value 8 of 11: T[100 + 60 + 60 + 8 · 60] = 64.
      {"mode 3 pulls towards the running value",
       Script(255, 510, 3),
       {{60, 60, 60}, {60, 60, 60}, {100, 60, 60}},
       {{60, 60, 60}, {60, 60, 60}, {64, 60, 60}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Through("VHS I", c.script, c.in), c.out) << c.what;
}

TEST(VhsII, LagRulesAndFlash) {
  // Calls 0 and 1 leave the destination alone (it keeps its input); calls 2 and 3 write their
  // own frames; call 4 writes frame 2 again, now between frames 0, 1 and 3, 4.
  const std::vector<Rgb> still = {{80, 80, 80}, {80, 80, 80}, {80, 80, 80},
                                  {80, 80, 80}, {80, 80, 80}, {80, 80, 80}};
  EXPECT_EQ(Through("VHS II", Script(12, 16, 1), still), still);
  // A flash at frame 2 fails every rule and passes at call 4; at call 5 frame 3's past pair
  // holds the flash, and its future pair passes.
  const std::vector<Rgb> flash = {{80, 80, 80}, {80, 80, 80}, {200, 200, 200}, {80, 80, 80},
                                  {80, 80, 80}, {80, 80, 80}, {80, 80, 80}};
  const std::vector<Rgb> out = Through("VHS II", Script(12, 16, 1), flash);
  EXPECT_EQ(out[4], (Rgb{200, 200, 200}));
  EXPECT_EQ(out[5], (Rgb{80, 80, 80}));
  // A scene cut before the centre frame: the future rule averages it with its successors.
  const std::vector<Rgb> cut = {
      {20, 20, 20}, {20, 20, 20}, {100, 100, 100}, {104, 104, 104}, {100, 100, 100}};
  EXPECT_EQ(Through("VHS II", Script(12, 16, 1), cut)[4],
            (Rgb{(100 + 104 + 100 + 102 + 2) / 4, (100 + 104 + 100 + 102 + 2) / 4,
                 (100 + 104 + 100 + 102 + 2) / 4}));
}

TEST(Vhs, SettingsTextsAndOutput) {
  for (const char* name : {"VHS I", "VHS II"}) {
    Loaded loaded(14);
    HostedFilter defaults(loaded.host, *loaded.module.Find(name));
    EXPECT_EQ(defaults.SettingsLine(), " Thresholds : (12,16) Mode : 1");
    EXPECT_EQ(defaults.ScriptLine(), "Config(12, 16, 1)");
    HostedFilter wide = loaded.Make(name, "Config(65537, -1, 259)");
    EXPECT_EQ(wide.SettingsLine(), " Thresholds : (1,65535) Mode : 3");
    EXPECT_EQ(wide.ScriptLine(), "Config(1, 65535, 3)");
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      const auto out =
          defaults.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      EXPECT_EQ(out.supported, format == XRGB8888) << name << " " << format;
      if (format == XRGB8888) {
        EXPECT_EQ(out.flags, std::string(name) == "VHS II" ? AltFormats | LagFlags(2) : AltFormats);
      }
    }
  }
}

// A seek starts the history again: every output equals a run started at the frame jumped to.
TEST(VhsSeeks, GiveTheFramesOfARunFromTheFrameJumpedTo) {
  for (const char* filter : {"VHS I", "VHS II"}) {
    for (const char* script : {"Config(1, 1, 1)", "Config(100, 200, 3)"})
      EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns({.filter = filter, .script = script}));
  }
}

}  // namespace
