// VHS I and VHS II when the host jumps: after any frame that does not follow the one before,
// the outputs equal those of a run started at that frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"

namespace {

using tovra::Frame;
using tovra::HostedFilter;
using tovra::StreamFormat;

constexpr int kWidth = 23, kHeight = 9, kFrames = 12;

// Frames of a mostly still picture with a little noise, so that most pixels are averaged and
// the history shows in every output.
std::vector<Frame> Sources(const HostedFilter& filter) {
  std::vector<Frame> frames;
  for (int n = 0; n < kFrames; ++n) {
    Frame frame = filter.MakeSourceFrame();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t noise = (static_cast<uint32_t>(x * 31 + y * 17 + n * 7) * 2654435761u) >> 29;
        const uint32_t v = 60 + static_cast<uint32_t>(x * 5) + noise + (x == n ? 120 : 0);
        frame.SetPixel32(x, y, 0xFF000000u | v << 16 | (v + 10) << 8 | (v + 20));
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

struct Loaded {
  Loaded() : module(host, tovra::testing::kModulePath) {}
  HostedFilter Started(const char* name) {
    HostedFilter filter(host, *module.Find(name));
    filter.CallScript("Config(12, 16, 2)");
    filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = kWidth, .height = kHeight});
    filter.Start();
    return filter;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

// Runs the frames numbered `order` through `filter`, in place; answers every call's output.
std::vector<Frame> RunOrder(HostedFilter& filter, const std::vector<Frame>& sources,
                            const std::vector<int>& order) {
  std::vector<Frame> outputs;
  for (int n : order) {
    Frame frame = sources[static_cast<size_t>(n)];
    filter.Run(frame, frame, n);
    outputs.push_back(frame);
  }
  return outputs;
}

TEST(VhsSeek, AJumpStartsTheHistoryAgain) {
  const std::vector<std::vector<int>> stretches = {
      {0, 1, 2, 3, 4, 5, 6}, {9, 10, 11}, {3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5}, {8, 9}, {2}};
  for (const char* name : {"VHS I", "VHS II"}) {
    Loaded loaded;
    HostedFilter jumping = loaded.Started(name);
    const std::vector<Frame> sources = Sources(jumping);
    for (const std::vector<int>& stretch : stretches) {
      const std::vector<Frame> got = RunOrder(jumping, sources, stretch);
      HostedFilter fresh = loaded.Started(name);
      const std::vector<Frame> want = RunOrder(fresh, sources, stretch);
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].SamePicture(want[i]))
            << name << ": frame " << stretch[i] << " after a jump to " << stretch[0];
    }
    // Without jumps the history carries on: frame 8 right after 7 differs from a fresh start.
    HostedFilter sequential = loaded.Started(name);
    const std::vector<Frame> run = RunOrder(sequential, sources, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    HostedFilter fresh = loaded.Started(name);
    const std::vector<Frame> restarted = RunOrder(fresh, sources, {4, 5, 6, 7, 8});
    EXPECT_FALSE(run.back().SamePicture(restarted.back())) << name;
  }
}

// The editor's way of seeking, with VHS II's lag: repeats from the cache, restarts at the frame
// asked for. Every jump lands on a frame that does not follow the last one run (a restart at
// frame 4 after frame 1 was shown runs frame 4 right after frame 3 with a lag of 2: for the
// filter that is no jump, and its running values rightly carry on).
TEST(VhsSeek, TheEditorsSeeksMatchSequentialRuns) {
  for (const char* name : {"VHS I", "VHS II"})
    for (const char* script : {"Config(12, 16, 1)", "Config(30, 40, 3)"})
      EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns(
          {.filter = name, .script = script, .requests = {5, 6, 7, 8, 9, 9, 0, 1, 7, 8, 2}}));
}

}  // namespace
