// Deinterlace II loaded from the module file and run by the test host with its lag: the output
// against a plain reading of the blend and the vertical-temporal rebuild on every accepted
// format, host interface, processor path, row spacing and awkward height; the frame selection,
// seeks, and its texts and output description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using testing::kModulePath;
using Rows = std::vector<std::vector<uint8_t>>;

Rows BufferRows(const Frame& frame, int32_t host) {
  const PlaneSize size = frame.planeSize(0);
  Rows rows;
  for (int32_t b = 0; b < size.rows; ++b) {
    const uint8_t* row = frame.Row(0, host < 12 ? size.rows - 1 - b : b);
    rows.emplace_back(row, row + size.rowBytes);
  }
  return rows;
}

struct Rules {
  bool rgb32;

  std::vector<uint8_t> Blend(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    std::vector<uint8_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
      out[i] = rgb32 && i % 4 == 3 ? a[i] : static_cast<uint8_t>((a[i] + b[i]) >> 1);
    return out;
  }
  Rows BlendFrame(const Rows& m) const {
    Rows out = m;
    for (size_t y = 0; y + 1 < m.size(); ++y) out[y] = Blend(m[y], m[y + 1]);
    return out;
  }
  Rows Rebuild(const Rows& m, const Rows& p, const Rows& q) const {
    const int32_t r = static_cast<int32_t>(m.size());
    if (r < 3) return m;
    Rows out = m;  // odd rows, the last row, and row R-3 of an odd height keep M's
    out[0] = Blend(m[0], m[1]);
    out[1] = Blend(m[1], m[2]);
    for (int32_t y = 2; y <= r - 4; y += 2)
      for (size_t i = 0; i < m[y].size(); ++i) {
        const int v = 8 * (m[y - 1][i] + m[y + 1][i]) + 2 * (p[y][i] + q[y][i]) -
                      (p[y - 2][i] + p[y + 2][i] + q[y - 2][i] + q[y + 2][i]) + 8;
        out[y][i] =
            rgb32 && i % 4 == 3 ? m[y - 1][i] : static_cast<uint8_t>(std::clamp(v >> 4, 0, 255));
      }
    out[r - 2] = Blend(m[r - 2], m[r - 1]);
    return out;
  }
};

struct Instance {
  Instance(int32_t version, int32_t cpuFlags, const std::string& script)
      : host({.interfaceVersion = version, .cpuFlags = cpuFlags}),
        module(host, kModulePath),
        filter(host, *module.Find("Deinterlace II")) {
    filter.CallScript(script);
  }
  Host host;
  FilterModule module;
  HostedFilter filter;
};

bool Treated(int64_t call, uint32_t offset, uint32_t period, int32_t rows) {
  if (period == 0) period = 1;
  return rows >= 2 && call >= offset && (call - offset) % period == 0;
}

// Frames whose even rows differ from what their odd rows and neighbours predict.
std::vector<Frame> Inputs(const HostedFilter& filter, int count, uint32_t seed) {
  std::vector<Frame> frames;
  for (int n = 0; n < count; ++n) {
    frames.push_back(filter.MakeSourceFrame());
    frames.back().FillRandom(seed + static_cast<uint32_t>(n));
  }
  return frames;
}

TEST(DeinterlaceII, FollowsTheRulesOnEveryFormatHostPathSpacingAndHeight) {
  struct FormatCase {
    int32_t host, format;
  };
  struct Setting {
    uint32_t offset, period;
  };
  const FrameSpacing spacings[] = {{}, {.padding = 5, .misalign = 3, .bottomUp = true}};
  for (const FormatCase& f : {FormatCase{11, XRGB8888}, FormatCase{14, XRGB8888},
                              FormatCase{12, YUYV}, FormatCase{14, UYVY}}) {
    for (int32_t flags : {0, kAllCpuFeatures}) {
      for (int32_t height : {1, 2, 3, 5, 8, 15}) {
        for (const FrameSpacing& spacing : spacings) {
          for (const Setting& s : {Setting{0, 1}, Setting{1, 2}, Setting{3, 0}}) {
            SCOPED_TRACE(::testing::Message()
                         << "host " << f.host << " " << FormatName(f.format) << " flags " << flags
                         << " height " << height << " offset " << s.offset << " period " << s.period
                         << " bottomUp " << spacing.bottomUp);
            Instance d(
                f.host, flags,
                "Config(0, " + std::to_string(s.offset) + ", " + std::to_string(s.period) + ")");
            const OutputDescription out = d.filter.DescribeOutput(
                {.format = f.format, .width = 19, .height = height}, spacing, spacing);
            ASSERT_EQ(out.lag, 1);
            ASSERT_TRUE(out.separateBuffers);
            d.filter.Start();
            const std::vector<Frame> inputs = Inputs(d.filter, 6, 7 * height);
            const std::vector<Frame> outputs = RunSequence(d.filter, inputs);
            const Rules rules{f.format == XRGB8888};
            std::vector<Rows> in;
            for (const Frame& frame : inputs) in.push_back(BufferRows(frame, f.host));
            for (size_t k = 0; k < inputs.size(); ++k) {
              // Output k is written by the call that receives frame k + 1 (the last frame
              // again after the end).
              const Rows& m = in[k];
              Rows expected = m;
              if (Treated(static_cast<int64_t>(k) + 1, s.offset, s.period, height))
                expected = k == 0 ? rules.BlendFrame(m)
                                  : rules.Rebuild(m, in[k - 1], in[std::min(k + 1, in.size() - 1)]);
              EXPECT_EQ(BufferRows(outputs[k], f.host), expected) << "output " << k;
              EXPECT_TRUE(outputs[k].GuardsIntact() && outputs[k].PaddingIntact());
            }
            d.filter.End();
          }
        }
      }
    }
  }
}

// A still picture: the rebuilt row is the mean of its neighbours plus its vertical detail
// 2 M[r] - M[r-2] - M[r+2], weighted 2/16 for each neighbouring frame, clamped to 0..255.
TEST(DeinterlaceII, StillPictureAddsTheRowsVerticalDetail) {
  Instance d(14, kAllCpuFeatures, "Config(1, 0, 1)");
  d.filter.DescribeOutput({.format = YUYV, .width = 8, .height = 12});
  d.filter.Start();
  const uint8_t column[12] = {10, 50, 255, 0, 0, 0, 0, 255, 255, 255, 0, 10};
  std::vector<Frame> still(3, d.filter.MakeSourceFrame());
  for (Frame& frame : still)
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t i = 0; i < 16; ++i) frame.At(0, i, y) = column[y];
  const std::vector<Frame> outputs = RunSequence(d.filter, still);
  // Row by row: blends of rows 0 and 1, 25 + (510 - 10) / 8, 0 + (0 - 255) / 8 clamped,
  // 127.5 + (0 - 255) / 8, 255 + 510 / 8 clamped, the odd rows, and the blend of row 10.
  const int expected[12] = {30, 152, 88, 0, 0, 0, 96, 255, 255, 255, 5, 10};
  for (int32_t y = 0; y < 12; ++y) EXPECT_EQ(outputs[1].At(0, 5, y), expected[y]) << "row " << y;
}

// Frames asked for out of order: each output equals that of a run started at the frame the
// host jumped to (its first call only primes the history).
TEST(DeinterlaceII, SeeksGiveTheOutputOfARunFromTheFrameJumpedTo) {
  Instance d(14, kAllCpuFeatures, "Config(0, 1, 2)");
  d.filter.DescribeOutput({.format = XRGB8888, .width = 9, .height = 12});
  d.filter.Start();
  const std::vector<Frame> inputs = Inputs(d.filter, 10, 5);
  const std::vector<int64_t> requests = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 0, 1, 2};
  std::vector<Frame> outputs;
  for (int64_t n : requests) {
    Frame source = inputs[n];
    outputs.push_back(d.filter.MakeDestinationFrame());
    d.filter.Run(source, outputs.back(), n);
  }
  d.filter.End();
  for (size_t i = 0; i < requests.size(); ++i) {
    size_t start = i;
    while (start > 0 && requests[start - 1] + 1 == requests[start]) --start;
    if (start == i) continue;  // a priming call writes nothing
    d.filter.Start();
    Frame expected = d.filter.MakeDestinationFrame();
    for (int64_t n = requests[start]; n <= requests[i]; ++n) {
      Frame source = inputs[n];
      d.filter.Run(source, expected, n);
    }
    d.filter.End();
    EXPECT_TRUE(outputs[i].SamePicture(expected)) << "request " << i << ": " << requests[i];
  }
}

TEST(DeinterlaceII, TextsDefinitionAndOutputDescription) {
  {  // one loaded module at a time: entry keeps module-wide state
    Instance d(14, kAllCpuFeatures, "Config(0, 0, 1)");
    const FilterDefinition& definition = d.filter.definition();
    EXPECT_STREQ(definition.name, "Deinterlace II v2.1.0");
    EXPECT_STREQ(definition.description, "Deinterlace Advanced. Lag 1");
    EXPECT_STREQ(definition.scriptObject->methods[0].signature, "0iii");
    HostedFilter fresh(d.host, definition);
    EXPECT_EQ(fresh.ScriptLine(), "Config(0, 0, 1)");
    EXPECT_EQ(fresh.SettingsLine(), " Sharp : Off Offset : 0 1/N : 1");
    fresh.CallScript("Config(5, 7, 258)");
    EXPECT_EQ(fresh.ScriptLine(), "Config(1, 7, 2)");
    EXPECT_EQ(fresh.SettingsLine(), " Sharp : On Offset : 7 1/N : 2");
  }
  struct Output {
    int32_t version, format, flags;
  };
  const int32_t accepted = AltFormats | SeparateBuffers | LagFlags(1);
  for (const Output& o : {Output{14, XRGB8888, accepted}, Output{11, XRGB8888, accepted},
                          Output{12, YUYV, accepted}, Output{14, UYVY, accepted},
                          Output{14, Y8, NotSupported}, Output{14, YUV420Planar, NotSupported}}) {
    Instance d(o.version, kAllCpuFeatures, "Config(0, 0, 1)");
    EXPECT_EQ(d.filter.DescribeOutput({.format = o.format, .width = 16, .height = 8}).flags,
              o.flags)
        << o.version << " " << FormatName(o.format);
  }
}

}  // namespace
}  // namespace tovra
