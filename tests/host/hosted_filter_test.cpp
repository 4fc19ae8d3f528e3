// The host's side of an instance's life, checked with a hand-made definition whose callbacks
// record what the host calls.
#include "host/hosted_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/lag_schedule.h"

namespace tovra {
namespace {

// Drives HostedFilter with a fake definition whose callbacks append their names to a log and take
// snapshots of the source bitmap. The callbacks are plain functions that cannot reach the fixture,
// so they share the variables at namespace level, and SetUp puts these back before each test. The
// tests then compare the log with the order an instance's life must follow: construct, start, run,
// end, destroy. Parameters writes nothing to the log, so describing the output leaves no trace
// there.
std::vector<std::string> calls;
// A value other than 0 makes Construct fail by its return value, which the host turns into
// ConstructFailed.
int constructAnswer = 0;
// Makes Construct fail the other way, by a report that throws HostError through the callback.
bool constructReports = false;

// object points at the payload of the same instance, so a plain byte copy would leave the copy
// pointing into its source.
struct FakeInstance {
  void* object;
  int payload;
};

int Construct(FilterActivation* activation, const HostFunctions* host) {
  calls.push_back("construct");
  auto* instance = static_cast<FakeInstance*>(activation->instanceStorage);
  instance->object = &instance->payload;
  instance->payload = 5;
  // When this throws, the return below is not reached, but "construct" is already in the log.
  if (constructReports) host->reportError("Init failed !");
  return constructAnswer;
}
void Destroy(FilterActivation*, const HostFunctions*) { calls.push_back("destroy"); }
// What Start and Run found in the source bitmap.
struct Seen {
  // The -1 defaults differ from the zeros of an empty bitmap, so a Start that never ran cannot be
  // mistaken for one that found no frame.
  int32_t width = -1;
  int32_t pixmapWidth = -1;
  bool buffer = false;
  int64_t frame = -1;
  int64_t start = -1;
  int64_t end = -1;
  bool operator==(const Seen&) const = default;
};
Seen seenAtStart;
std::vector<Seen> seenAtRun;
// Copies the values out instead of keeping the bitmap, so each entry still shows its own run after
// later runs have changed the bitmap. The pixmap must not be null, even when it has no data yet.
Seen SeenIn(const FrameBitmap& bitmap) {
  return Seen{bitmap.w,           bitmap.pixmap->w,  bitmap.pixmap->data != nullptr,
              bitmap.frameNumber, bitmap.frameStart, bitmap.frameEnd};
}

int Start(FilterActivation* activation, const HostFunctions* host) {
  calls.push_back("start");
  seenAtStart = SeenIn(*activation->source);
  // Asks the layout and not the bitmap: from interface 16 the bitmap's width is still 0 here,
  // while the layout already describes the stream.
  if (activation->source->layout->w < 8) host->reportError("Size must be at least %dx%d !", 8, 8);
  return 0;
}
int End(FilterActivation*, const HostFunctions*) {
  calls.push_back("end");
  return 0;
}
int Run(const FilterActivation* activation, const HostFunctions*) {
  calls.push_back("run");
  seenAtRun.push_back(SeenIn(*activation->source));
  return 0;
}
// Halves whatever width it finds, so the result depends on the host presenting a fresh destination
// layout for each call. At interface 14 one preparation asks three times, and a 16 pixel stream
// must still end at 8, not 2.
int32_t Parameters(FilterActivation* activation, const HostFunctions*) {
  // Halves the width into a new format and leaves the pitch to the host.
  activation->destination->layout->w /= 2;
  activation->destination->layout->format = Y8;
  activation->destination->layout->pitch = 0;
  return SeparateBuffers | AltFormats | LagFlags(3);
}
void Copy(FilterActivation* activation, const HostFunctions*, void* destination) {
  calls.push_back("copy");
  auto* from = static_cast<FakeInstance*>(activation->instanceStorage);
  auto* to = static_cast<FakeInstance*>(destination);
  to->payload = from->payload;
  // Points the copy at its own payload; copying from->object would tie it to the source instance's
  // lifetime.
  to->object = &to->payload;
}

FilterDefinition FakeDefinition() {
  FilterDefinition d{};
  d.name = "Fake v1.0.0";
  d.instanceDataSize = sizeof(FakeInstance);
  d.construct = &Construct;
  d.destroy = &Destroy;
  d.start = &Start;
  d.end = &End;
  d.run = &Run;
  d.parameters = &Parameters;
  d.copy = &Copy;
  return d;
}

class HostedFilterTest : public ::testing::Test {
 protected:
  // The fixture's members are new for each test, but the variables at namespace level outlive it
  // and would carry one test's log into the next.
  void SetUp() override {
    calls.clear();
    seenAtStart = Seen{};
    seenAtRun.clear();
    constructAnswer = 0;
    constructReports = false;
  }
  Host host{{.interfaceVersion = 14}};  // no module answers: the host works at its offer
  FilterDefinition definition = FakeDefinition();
};

// Covers both ways of failing. The expected log holds two constructions and no "destroy": after a
// failed construct the host must not call the destroy callback.
TEST_F(HostedFilterTest, FailedConstructionIsNotDestroyedAgain) {
  constructAnswer = 1;
  EXPECT_THROW(HostedFilter(host, definition), ConstructFailed);
  // Back to success, so that the second failure comes from the report alone.
  constructAnswer = 0;
  constructReports = true;
  EXPECT_THROW(HostedFilter(host, definition), HostError);
  EXPECT_EQ(calls, (std::vector<std::string>{"construct", "construct"}));
}

TEST_F(HostedFilterTest, AStartedInstanceIsEndedBeforeItIsDestroyed) {
  {
    HostedFilter filter(host, definition);
    filter.DescribeOutput({.format = XRGB8888, .width = 16, .height = 4});
    filter.Start();
    HostedFilter copy = filter.Copy();
    EXPECT_FALSE(copy.started());  // a copy must run its own Start
  }
  // Locals go in reverse order. The copy goes first, and as it was never started it gives only
  // "destroy"; the original follows with "end" and then "destroy".
  EXPECT_EQ(calls,
            (std::vector<std::string>{"construct", "start", "copy", "destroy", "end", "destroy"}));
}

TEST_F(HostedFilterTest, AFailedStartLeavesTheInstanceUnstarted) {
  {
    HostedFilter filter(host, definition);
    // A width of 4 is below the 8 that Start insists on, so it reports an error after logging its
    // name.
    filter.DescribeOutput({.format = XRGB8888, .width = 4, .height = 4});
    EXPECT_THROW(filter.Start(), HostError);
    EXPECT_FALSE(filter.started());
  }
  // No "end" appears, because an instance whose start failed has nothing to end.
  EXPECT_EQ(calls, (std::vector<std::string>{"construct", "start", "destroy"}));
}

TEST_F(HostedFilterTest, OutputDescriptionAndDestinationFramesFollowTheFilter) {
  HostedFilter filter(host, definition);
  // There is no output to ask for until DescribeOutput has run.
  EXPECT_THROW(filter.output(), std::logic_error);
  const OutputDescription out = filter.DescribeOutput(
      {.format = XRGB8888, .width = 16, .height = 4, .frameCount = 3}, FrameSpacing{.padding = 4},
      FrameSpacing{.padding = 1, .bottomUp = true});
  // The lag sits in the upper 16 bits, 3 << 16 = 0x30000, and SeparateBuffers and AltFormats
  // together make up the 5.
  EXPECT_EQ(out.flags, 0x30005);
  EXPECT_TRUE(out.separateBuffers);
  EXPECT_EQ(out.lag, 3);
  EXPECT_TRUE(out.hostPicksPitch);
  EXPECT_EQ(out.stream.width, 8);
  EXPECT_EQ(out.stream.format, Y8);
  EXPECT_EQ(out.stream.frameCount, 3);
  const Frame destination = filter.MakeDestinationFrame();
  EXPECT_EQ(destination.format(), Y8);
  EXPECT_EQ(destination.width(), 8);
  // Eight one-byte pixels plus 1 byte of padding make 9, negative because the rows run bottom-up.
  EXPECT_EQ(destination.pitch(0), -9);
  // Sixteen pixels of 4 bytes plus 4 bytes of padding.
  EXPECT_EQ(filter.MakeSourceFrame().pitch(0), 68);

  filter.Start();
  EXPECT_EQ(filter.destination().pixmap.pitch, -9);
  std::vector<Frame> sources(2, filter.MakeSourceFrame());
  const std::vector<Frame> outputs = RunSequence(filter, sources);
  // Five runs give two pictures: the outputs of the first three runs are dropped for the lag.
  EXPECT_EQ(outputs.size(), 2u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "run"), 5);  // 2 frames + lag 3
  Frame frame = filter.MakeSourceFrame();
  // Passing one frame as both source and destination would have the filter write over its own
  // input.
  EXPECT_THROW(filter.Run(frame, frame), std::logic_error);  // separate buffers were asked for
}

// Below interface 16 the host binds the frames while the filter starts; from 16 it does not.
// Every frame carries its number and its times (25 frames a second: 400000 ticks each).
TEST_F(HostedFilterTest, FramesAtStartAndFrameNumbersFollowTheInterfaceVersion) {
  // The members of Seen are, in order, bitmap width, pixmap width, whether there is data, frame
  // number, start and end. Frame 3 starts at 3 * 400000 = 1200000 and ends one frame later, at
  // 1600000.
  const struct {
    int32_t version;
    Seen atStart;
    Seen atRun3;
  } cases[] = {
      {14, {16, 16, true, 0, 0, 400000}, {16, 16, true, 3, 1200000, 1600000}},
      {15, {16, 16, true, 0, 0, 400000}, {16, 16, true, 3, 1200000, 1600000}},
      {16, {0, 0, false, 0, 0, 0}, {16, 16, true, 3, 1200000, 1600000}},
      {20, {0, 0, false, 0, 0, 0}, {16, 16, true, 3, 1200000, 1600000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Host versioned({.interfaceVersion = c.version});
    HostedFilter filter(versioned, definition);
    // SetUp runs once per test and not once per case, so the runs of the previous version are
    // dropped here.
    seenAtRun.clear();
    filter.DescribeOutput(
        {.width = 16, .height = 4, .frameRateNumerator = 25, .frameRateDenominator = 1});
    filter.Start();
    Frame source = filter.MakeSourceFrame();
    Frame destination = filter.MakeDestinationFrame();
    // The three runs cover the default number, an explicit one and the default again, and must be
    // seen as frames 0, 3 and 4.
    filter.Run(source, destination);
    filter.Run(source, destination, 3);
    filter.Run(source, destination);
    EXPECT_EQ(seenAtStart, c.atStart);
    ASSERT_EQ(seenAtRun.size(), 3u);
    EXPECT_EQ(seenAtRun[1], c.atRun3);
    // Without a number the frames go on from the previous Run's.
    EXPECT_EQ(seenAtRun[2].frame, 4);
    EXPECT_EQ(seenAtRun[0].frame, 0);
  }
}

}  // namespace
}  // namespace tovra
