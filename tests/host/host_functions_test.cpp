// The host function table: per-host processor answers, reports that never return, lag helper,
// and the recording prefetcher and preview.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "host/tovra_host.h"

namespace tovra {
namespace {

// Exercises the function table a Host hands to filters, then the lag arithmetic and the two
// recorders. The processor entries take no host argument, so they answer for whichever host a
// Host::Scope has made current on the calling thread; scopes nest, and leaving one brings back the
// host before it. The report entries leave by throwing HostError, which the tests catch to read
// its kind and text. The recorders are called through their base interfaces, as a filter would
// call them, and read back through their concrete types.
TEST(HostFunctions, ProcessorAnswersComeFromTheCurrentHost) {
  Host plain({.cpuFlags = 0, .mmxEnabled = false});
  Host vector({.cpuFlags = CpuSse2 | CpuIntegerSse, .mmxEnabled = true});
  // The table belongs to plain throughout, so when it answers with vector's flags below, the
  // answer can only have come from the current host.
  const HostFunctions* table = plain.functions();
  EXPECT_EQ(Host::Current(), nullptr);
  {
    Host::Scope outer(vector);
    EXPECT_EQ(table->cpuFlags(), CpuSse2 | CpuIntegerSse);
    EXPECT_TRUE(table->mmxEnabled());
    {
      Host::Scope inner(plain);
      EXPECT_EQ(table->cpuFlags(), 0);
      EXPECT_FALSE(table->mmxEnabled());
    }
    EXPECT_EQ(Host::Current(), &vector);
    // Changes the host while it is current: the table must look the values up at each call, not
    // keep what it saw when the scope was entered.
    vector.SetCpuFlags(CpuMmx);
    vector.SetMmxEnabled(false);
    EXPECT_EQ(table->cpuFlags(), CpuMmx);
    EXPECT_FALSE(table->mmxEnabled());
    // Another thread has no current host of its own.
    std::thread([&] { EXPECT_EQ(Host::Current(), nullptr); }).join();
  }
  EXPECT_EQ(Host::Current(), nullptr);
  EXPECT_NE(plain.functions(), vector.functions());
}

TEST(HostFunctions, ReportsThrowHostErrors) {
  Host host;
  try {
    host.functions()->reportError("Size must be at least 8x8 !");
    // Reached only if the report returned, which filters rely on it never doing.
    FAIL();
  } catch (const HostError& error) {
    EXPECT_EQ(error.kind(), HostError::Kind::Reported);
    EXPECT_FALSE(error.outOfMemory());
    EXPECT_STREQ(error.what(), "Size must be at least 8x8 !");
  }
  try {
    host.functions()->reportOutOfMemory();
    FAIL();
  } catch (const HostError& error) {
    EXPECT_TRUE(error.outOfMemory());
    EXPECT_STREQ(error.what(), kOutOfMemoryMessage);
  }
}

// reportError is printf-style, as the real host's: a text passed through "%s" arrives as it is.
TEST(HostFunctions, ReportErrorFormatsItsArguments) {
  Host host;
  const struct {
    const char* format;
    const char* argument;
    const char* text;
  } cases[] = {
      {"%s", "Unable to open file : C:\\a %s %08x %n.txt",
       "Unable to open file : C:\\a %s %08x %n.txt"},
      {"Error on line %s.", "7", "Error on line 7."},
      {"%s", "", ""},
  };
  for (const auto& c : cases) {
    try {
      host.functions()->reportError(c.format, c.argument);
      FAIL();
    } catch (const HostError& error) {
      EXPECT_STREQ(error.what(), c.text);
    }
  }
}

TEST(LagSchedule, FeedsTheLastFrameAgainAndDiscardsTheFirstOutputs) {
  // With no lag, three frames take three runs and run 0 already yields frame 0.
  const LagSchedule none(0, 3);
  EXPECT_EQ(none.runCount(), 3);
  EXPECT_EQ(none.OutputFrameOfRun(0), std::optional<int64_t>(0));

  const LagSchedule lag2(2, 3);
  ASSERT_EQ(lag2.runCount(), 5);
  // Three frames with lag 2 need 3 + 2 = 5 runs. The source is the run number held at the last
  // frame, 2; the output is the run number minus 2, and no frame while that is negative.
  const int64_t sources[] = {0, 1, 2, 2, 2};
  const std::optional<int64_t> outputs[] = {std::nullopt, std::nullopt, 0, 1, 2};
  for (int64_t run = 0; run < 5; ++run) {
    EXPECT_EQ(lag2.SourceFrameOfRun(run), sources[run]) << run;
    EXPECT_EQ(lag2.OutputFrameOfRun(run), outputs[run]) << run;
  }
  // An empty stream needs no runs whatever the lag, while a single frame still pays for all of it:
  // 1 + 7 = 8.
  EXPECT_EQ(LagSchedule(7, 0).runCount(), 0);
  EXPECT_EQ(LagSchedule(7, 1).runCount(), 8);
}

TEST(Recorders, PrefetcherAndPreviewRecordTheirCallsInOrder) {
  RecordingPrefetcher prefetcher;
  FramePrefetcher& asHost = prefetcher;
  asHost.prefetchFrame(0, 42, 0);
  asHost.prefetchFrame(1, -1, 7);
  EXPECT_EQ(prefetcher.calls, (std::vector<PrefetchCall>{{0, 42, 0}, {1, -1, 7}}));
  EXPECT_EQ(prefetcher.reservedCalls, 0);

  RecordingPreview preview;
  int refreshes = 0;
  // Only refreshFrame and refreshChain may reach this callback; binding and toggling are recorded
  // without it, hence the count of 2 below.
  preview.onRefresh = [&](PreviewCall::Kind) { ++refreshes; };
  FilterPreview& slots = preview;
  int window = 0;
  slots.bindPreviewButton(&window);
  slots.togglePreview(&window);
  slots.refreshFrame();
  slots.refreshChain();
  slots.bindPreviewButton(nullptr);
  EXPECT_EQ(preview.calls, (std::vector<PreviewCall>{{PreviewCall::BindPreviewButton, &window},
                                                     {PreviewCall::TogglePreview, &window},
                                                     {PreviewCall::RefreshFrame, nullptr},
                                                     {PreviewCall::RefreshChain, nullptr},
                                                     {PreviewCall::BindPreviewButton, nullptr}}));
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(preview.Count(PreviewCall::BindPreviewButton), 2u);
  // Reserved slots have a counter of their own and add nothing to the call list.
  slots.Reserved4();
  EXPECT_EQ(preview.reservedCalls, 1);
}

}  // namespace
}  // namespace tovra
