// Remove Frames through the substitute host: formats, rate and count rewriting, frame
// selection, Start's checks, settings and script lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace {

using tovra::FilterModule;
using tovra::Host;
using tovra::HostedFilter;
using tovra::HostError;
using tovra::StreamFormat;

// Keeps a host of the chosen interface version together with the module loaded into it. Make
// dereferences what Find returns, so the name must be one the module registers.
struct Loaded {
  explicit Loaded(int32_t version)
      : host({.interfaceVersion = version}), module(host, tovra::testing::kModulePath) {}
  HostedFilter Make() { return HostedFilter(host, *module.Find("Remove Frames")); }
  // The host must stay declared before the module: members are built in declaration order and the
  // module's constructor takes the host. Destruction runs the other way, so the module goes while
  // its host still exists.
  Host host;
  FilterModule module;
};

// Asks for output frames 0 to outputs - 1 in order and returns the source frames the filter
// requested. The list holds one entry per recorded call, so a filter that asked for two frames, or
// none, for an output would fail the callers' comparison by length.
std::vector<int64_t> SourcesOf(HostedFilter& filter, int outputs) {
  tovra::RecordingPrefetcher prefetcher;
  for (int n = 0; n < outputs; ++n) EXPECT_EQ(filter.Prefetch(n, prefetcher), true);
  std::vector<int64_t> frames;
  for (const tovra::PrefetchCall& call : prefetcher.calls) {
    EXPECT_EQ(call.sourceIndex, 0);
    EXPECT_EQ(call.cookie, 0u);
    frames.push_back(call.frame);
  }
  EXPECT_EQ(prefetcher.reservedCalls, 0);
  return frames;
}

// Flags must equal AltFormats exactly on both hosts, so a separate-buffers or pure-transform flag
// added to this filter would fail here.
TEST(RemoveFrames, AcceptsEveryFormatButTwelveFromHost12) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make();
    for (int32_t format = 5; format <= 17; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      if (format == UnhandledFormat12) {
        EXPECT_FALSE(out.supported) << format;
      } else {
        EXPECT_EQ(out.flags, AltFormats) << format << " at host " << version;
      }
    }
  }
}

TEST(RemoveFrames, RewritesRateAndCount) {
  struct Case {
    const char* config;
    uint32_t num, den;
    int64_t count;
    uint32_t outNum, outDen;
    int64_t outCount;
  };
  // Rate scales by (period - removed) / period and is reduced: 30000/1001 * 4/5 = 24000/1001.
  // Count takes whole periods plus the survivors of the rest: 1003 = 200 * 5 + 3 gives 200 * 4 + 3
  // = 803. A count of -1 stays -1.
  const Case cases[] = {
      {"Config(3, 1 , 5)", 30000, 1001, 1000, 24000, 1001, 800},
      {"Config(3, 1 , 5)", 30000, 1001, 1003, 24000, 1001, 803},
      {"Config(3, 1 , 5)", 30000, 1001, 1005, 24000, 1001, 804},
      {"Config(3, 1 , 5)", 30000, 1001, -1, 24000, 1001, -1},
      {"Config(0, 0 , 5)", 50, 2, 1234, 25, 1, 1234},  // nothing removed: rate only reduced
      {"Config(0, 1 , 2)", 50, 1, 11, 25, 1, 5},
      // Settings that would divide by zero leave rate and count alone.
      {"Config(0, 0 , 0)", 30, 1, 10, 30, 1, 10},
      {"Config(0, 5 , 5)", 30, 1, 10, 30, 1, 10},
      // A negative run adds frames; extreme counts wrap around, and a rate that no longer fits
      // in 32 bits saturates.
      {"Config(0, -1 , 2)", 30, 1, INT64_MAX, 45, 1, -4611686018427387905},
      {"Config(0, -2147483648 , 2147483647)", 4294967295u, 1, 3, 4294967295u, 1, 2147483651},
  };
  Loaded loaded(14);
  for (const Case& c : cases) {
    // A fresh filter for each case keeps one case's settings out of the next; the host and module
    // are shared.
    HostedFilter filter = loaded.Make();
    filter.CallScript(c.config);
    // The offset of 77 is arbitrary: it only has to come back unchanged while rate and count are
    // rewritten.
    const auto out = filter.DescribeOutput(StreamFormat{.format = YUV420Planar,
                                                        .width = 16,
                                                        .height = 16,
                                                        .frameRateNumerator = c.num,
                                                        .frameRateDenominator = c.den,
                                                        .frameCount = c.count,
                                                        .offset = 77});
    EXPECT_EQ(out.stream.frameRateNumerator, c.outNum) << c.config << " " << c.count;
    EXPECT_EQ(out.stream.frameRateDenominator, c.outDen) << c.config << " " << c.count;
    EXPECT_EQ(out.stream.frameCount, c.outCount) << c.config << " " << c.count;
    EXPECT_EQ(out.stream.offset, 77u);
  }
}

TEST(RemoveFrames, BelowHost12NothingIsTestedOrRewritten) {
  Loaded loaded(9);
  HostedFilter filter = loaded.Make();
  const auto out = filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 8, .height = 8});
  EXPECT_EQ(out.flags, AltFormats);
}

// With the default 3, 1, 5, output 3 reads source 4 because source 3 is removed, and output 7
// reads 5 + 4 = 9. With 0, 1, 2, output n reads 2n + 1.
TEST(RemoveFrames, NamesTheSourceFrameOfEachOutputFrame) {
  Loaded loaded(14);
  HostedFilter defaults = loaded.Make();
  EXPECT_EQ(SourcesOf(defaults, 8), (std::vector<int64_t>{0, 1, 2, 4, 5, 6, 7, 9}));
  HostedFilter odd = loaded.Make();
  odd.CallScript("Config(0, 1 , 2)");
  EXPECT_EQ(SourcesOf(odd, 4), (std::vector<int64_t>{1, 3, 5, 7}));
}

TEST(RemoveFrames, StartRefusesOldHostsAndBadSettings) {
  struct Case {
    int32_t version;
    const char* config;
    const char* message;  // null: accepted
  };
  // The host check comes first: on host 9 the settings 0, 9, 1 are bad too, yet the version
  // message is expected. For the rest, 4 + 1 = 5 still fits the period while 3 + 3 = 6 does not,
  // and a period of 1 is refused even with nothing removed.
  const Case cases[] = {
      {13, "Config(3, 1 , 5)", "This virtualdub version doesn't support this filter !"},
      {9, "Config(0, 9 , 1)", "This virtualdub version doesn't support this filter !"},
      {14, "Config(0, 0 , 1)", "Incorrect parameters !"},
      {14, "Config(3, 3 , 5)", "Incorrect parameters !"},
      {14, "Config(0, 5 , 5)", "Incorrect parameters !"},
      {14, "Config(0, -1 , 5)", "Incorrect parameters !"},
      {14, "Config(4, -2147483647 , 155)", "Incorrect parameters !"},
      {14, "Config(-1, 1 , 5)", "Incorrect parameters !"},
      {14, "Config(0, 0 , 2)", nullptr},
      {14, "Config(4, 1 , 5)", nullptr},
  };
  for (const Case& c : cases) {
    Loaded loaded(c.version);
    HostedFilter filter = loaded.Make();
    filter.CallScript(c.config);
    filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 8, .height = 8});
    if (c.message == nullptr) {
      EXPECT_NO_THROW(filter.Start()) << c.config;
      continue;
    }
    try {
      filter.Start();
      // Without this line a Start that returned normally would let a refusal case pass unnoticed.
      ADD_FAILURE() << c.config << " started";
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.config;
    }
  }
}

TEST(RemoveFrames, RunLeavesThePictureAlone) {
  Loaded loaded(14);
  HostedFilter filter = loaded.Make();
  filter.DescribeOutput(StreamFormat{.format = RGB565, .width = 13, .height = 5});
  filter.Start();
  tovra::Frame frame = filter.MakeSourceFrame();
  frame.FillRandom(3);
  const tovra::Frame before = frame;
  // Source and destination are the same frame, which suits a filter that does not ask for separate
  // buffers. The copy taken before the call is the reference.
  filter.Run(frame, frame);
  EXPECT_TRUE(frame.SamePicture(before));
  EXPECT_TRUE(frame.GuardsIntact());
}

TEST(RemoveFrames, SettingsAndScriptLines) {
  Loaded loaded(14);
  HostedFilter filter = loaded.Make();
  EXPECT_EQ(filter.SettingsLine(), " Offset : 3 Removed : 1 Period : 5");
  EXPECT_EQ(filter.ScriptLine(), "Config(3, 1 , 5)");
  // A script line stores its values unchecked: a negative offset reads back as given, and refusal
  // waits until Start.
  filter.CallScript("Config(-2, 7 , 100000)");
  EXPECT_EQ(filter.ScriptLine(), "Config(-2, 7 , 100000)");
  EXPECT_EQ(filter.LegacyScriptLine(), "Config(-2, 7 , 100000)");
  HostedFilter copy = filter.Copy();
  // Changing the copy must leave the first filter's settings alone, so both lines are read after
  // the change.
  copy.CallScript("Config(1, 1 , 2)");
  EXPECT_EQ(filter.ScriptLine(), "Config(-2, 7 , 100000)");
  EXPECT_EQ(copy.ScriptLine(), "Config(1, 1 , 2)");
}

}  // namespace
