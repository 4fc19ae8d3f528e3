// The module under a host written from the host's interface description alone (see
// independent_host.h), against tovra's host: the same frames for Remove Frames, Deinterlace in
// file mode from a script line with a path, and Wide Screen, alone and chained; the frames of a
// run from the frame jumped to when requests come out of order; file names reported as text.
#include "windows/independent_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/tovra_host.h"
#include "tests/golden/golden_frames.h"
#include "tests/golden/module_under_test.h"
#include "tests/support/temp_path.h"
#include "windows/guarded_module.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int64_t kFrames = 20;

independent::Picture PictureOf(const tovra::Frame& frame) {
  independent::Picture picture{frame.width(), frame.height(), {}};
  for (int32_t y = 0; y < frame.height(); ++y) {
    const uint8_t* row = frame.Row(0, y);
    picture.bytes.insert(picture.bytes.end(), row, row + 4 * frame.width());
  }
  return picture;
}

independent::Picture SourceFrame(int64_t n) {
  tovra::Frame frame(XRGB8888, kWidth, kHeight);
  golden::FillGoldenFrame(frame, static_cast<uint32_t>(n));
  return PictureOf(frame);
}

std::string RangeFilePath(const std::string& leaf) {
  return std::filesystem::path(tovra::testing::UniqueTempPath(leaf)).generic_string();
}

// The chain's frames as tovra's host gives them, played from the first frame: a filter that
// selects its source frames gets the one it names, every other one its input in order.
std::vector<independent::Picture> TovraFrames(const std::vector<independent::Link>& links,
                                              int64_t count) {
  tovra::Host host({.interfaceVersion = 20});
  golden::ModuleUnderTest module(host);
  std::vector<tovra::HostedFilter> chain;
  tovra::StreamFormat stream{.width = kWidth, .height = kHeight, .frameCount = kFrames};
  for (const independent::Link& link : links) {
    chain.emplace_back(host, *module.Find(link.filter));
    if (!link.script.empty()) chain.back().CallScript(link.script);
    const tovra::OutputDescription out = chain.back().DescribeOutput(stream);
    EXPECT_TRUE(out.supported && out.lag == 0 && !out.separateBuffers) << link.filter;
    stream = out.stream;
  }
  for (tovra::HostedFilter& filter : chain) filter.Start();
  std::vector<independent::Picture> frames;
  for (int64_t n = 0; n < count; ++n) {
    int64_t wanted = n;
    if (chain.front().definition().prefetchWithPrefetcher != nullptr) {
      tovra::RecordingPrefetcher prefetcher;
      chain.front().Prefetch(n, prefetcher);
      wanted = prefetcher.calls.at(0).frame;
    }
    tovra::Frame frame = chain.front().MakeSourceFrame();
    golden::FillGoldenFrame(frame, static_cast<uint32_t>(wanted));
    chain.front().Run(frame, frame, wanted);
    for (size_t i = 1; i < chain.size(); ++i) chain[i].Run(frame, frame, n);
    frames.push_back(PictureOf(frame));
  }
  for (tovra::HostedFilter& filter : chain) filter.End();
  chain.clear();
  return frames;
}

independent::Outcome IndependentRun(const std::vector<independent::Link>& links,
                                    std::vector<int64_t> requests) {
  independent::Job job;
  job.chain = links;
  job.width = kWidth;
  job.height = kHeight;
  job.frameCount = kFrames;
  job.requests = std::move(requests);
  job.sourceFrame = &SourceFrame;
  return independent::Run(tovra::windows::ModuleFilePath(), job);
}

class IndependentHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ranges = RangeFilePath("independent ranges.txt");
    // Every method once, a freeze after frame 9, frames outside every range.
    std::ofstream(ranges) << "0 2 1\n3 4 3\n5 6 2\n7 8 4\n+1\n10 11 0\n14 16 1\n";
  }
  void TearDown() override { std::filesystem::remove(ranges); }
  std::string FileMode() const { return "Config(1, 1, \"" + ranges + "\")"; }
  std::string ranges;
};

TEST_F(IndependentHost, GivesTovrasFramesForRemoveFramesDeinterlaceAndWideScreen) {
  const independent::Link removeFrames{"Remove Frames", "Config(3, 1 , 5)"};
  const independent::Link deinterlace{"Deinterlace", FileMode()};
  const independent::Link wideScreen{"Wide Sreen", "Config(5, 9)"};
  const std::vector<std::vector<independent::Link>> chains = {
      {removeFrames}, {deinterlace}, {wideScreen}, {removeFrames, deinterlace, wideScreen}};
  for (const auto& links : chains) {
    SCOPED_TRACE(links.size() == 1 ? links[0].filter : "the three chained");
    const std::vector<independent::Picture> expected = TovraFrames(links, 16);
    ASSERT_EQ(expected.size(), 16u);
    std::vector<int64_t> requests;
    for (int64_t n = 0; n < 16; ++n) requests.push_back(n);
    const independent::Outcome outcome = IndependentRun(links, requests);
    EXPECT_EQ(outcome.reported, "");
    EXPECT_EQ(outcome.versionInForce, 14);
    ASSERT_EQ(outcome.frames.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
      EXPECT_TRUE(outcome.frames[n] == expected[n]) << "frame " << n;
  }
}

// Requests 5..9, 9 again (from the cache), back to 0, then 1: each frame equals a run of
// tovra's host started at the frame jumped to.
TEST_F(IndependentHost, OutOfOrderRequestsGiveTheFramesOfARunFromTheFrameJumpedTo) {
  tovra::Host host({.interfaceVersion = 20});
  golden::ModuleUnderTest module(host);
  const std::vector<int64_t> requests = {5, 6, 7, 8, 9, 9, 0, 1};
  for (const std::string& script :
       {FileMode(), std::string("Config(5, 0, \"\")"), std::string("Config(6, 0, \"\")")}) {
    SCOPED_TRACE(script);
    const independent::Outcome outcome = IndependentRun({{"Deinterlace", script}}, requests);
    ASSERT_EQ(outcome.frames.size(), requests.size()) << outcome.reported;
    int64_t jumpedTo = 0, previous = -2;
    for (size_t i = 0; i < requests.size(); ++i) {
      const int64_t target = requests[i];
      if (target != previous && target != previous + 1) jumpedTo = target;
      previous = target;
      tovra::HostedFilter fresh(host, *module.Find("Deinterlace"));
      fresh.CallScript(script);
      const tovra::OutputDescription out =
          fresh.DescribeOutput({.width = kWidth, .height = kHeight, .frameCount = kFrames});
      fresh.Start();
      std::optional<tovra::Frame> last;
      for (int64_t n = jumpedTo; n <= target + out.lag; ++n) {
        tovra::Frame frame = fresh.MakeSourceFrame();
        golden::FillGoldenFrame(frame, static_cast<uint32_t>(n));
        fresh.Run(frame, frame, n);
        last = frame;
      }
      fresh.End();
      EXPECT_TRUE(outcome.frames[i] == PictureOf(*last)) << "request " << i << ": " << target;
    }
  }
}

TEST_F(IndependentHost, AFileNameWithPercentSignsIsReportedAsItStands) {
  const std::string missing = RangeFilePath("missing %s %08x %n.txt");
  const independent::Outcome outcome =
      IndependentRun({{"Deinterlace", "Config(1, 1, \"" + missing + "\")"}}, {0});
  EXPECT_EQ(outcome.reported, "Unable to open file : " + missing);
}

}  // namespace
