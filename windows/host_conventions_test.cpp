// The module against the real host's conventions, with host-side objects laid out by hand rather
// than from the module's headers: the prefetcher's stdcall slots, printf-style reports, the
// script's type tags and the version in force.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/tovra_host.h"
#include "tests/golden/module_under_test.h"
#include "tests/support/seek_check.h"
#include "tests/support/temp_path.h"

namespace {

using golden::ModuleUnderTest;

// A COM-style prefetcher as the real host builds it: a table of stdcall functions that take the
// object as their first stack argument and pop their own arguments.
struct HandMadePrefetcher;
struct PrefetcherSlots {
  long(__stdcall* addRef)(HandMadePrefetcher*);
  long(__stdcall* release)(HandMadePrefetcher*);
  void*(__stdcall* asInterface)(HandMadePrefetcher*, uint32_t);
  void(__stdcall* prefetchFrame)(HandMadePrefetcher*, int32_t, int64_t, uint64_t);
  void(__stdcall* prefetchFrameDirect)(HandMadePrefetcher*, int32_t, int64_t);
  void(__stdcall* prefetchFrameSymbolic)(HandMadePrefetcher*, int32_t, int64_t);
};
struct HandMadePrefetcher {
  const PrefetcherSlots* slots;
  std::vector<int64_t> frames;
  int otherCalls = 0;
};
long __stdcall CountRef(HandMadePrefetcher* self) { return ++self->otherCalls; }
void* __stdcall NoInterface(HandMadePrefetcher* self, uint32_t) {
  ++self->otherCalls;
  return nullptr;
}
void __stdcall Prefetch(HandMadePrefetcher* self, int32_t source, int64_t frame, uint64_t cookie) {
  if (source != 0 || cookie != 0) ++self->otherCalls;
  self->frames.push_back(frame);
}
void __stdcall PrefetchOther(HandMadePrefetcher* self, int32_t, int64_t) { ++self->otherCalls; }
const PrefetcherSlots kSlots = {&CountRef, &CountRef,      &NoInterface,
                                &Prefetch, &PrefetchOther, &PrefetchOther};

TEST(HostConventions, RemoveFramesCallsTheStdcallPrefetcher) {
  tovra::Host host({.interfaceVersion = 20});
  ModuleUnderTest module(host);
  EXPECT_EQ(host.interfaceVersion(), 14);
  tovra::HostedFilter filter(host, *module.Find("Remove Frames"));
  filter.CallScript("Config(3, 1 , 5)");
  HandMadePrefetcher prefetcher{&kSlots, {}, 0};
  // The module knows it only as the interface pointer the host hands over.
  FramePrefetcher* handedOver = static_cast<FramePrefetcher*>(static_cast<void*>(&prefetcher));
  for (int64_t n = 0; n < 6; ++n) EXPECT_EQ(filter.Prefetch(n, *handedOver), true);
  EXPECT_EQ(prefetcher.frames, (std::vector<int64_t>{0, 1, 2, 4, 5, 6}));
  EXPECT_EQ(prefetcher.otherCalls, 0);
}

// A saved line with a path loads its path (strings are tagged 3) and file names with '%' are
// reported as they stand.
TEST(HostConventions, FileNamesReachTheHostAsText) {
  const std::string missing =
      (std::filesystem::temp_directory_path() / "missing %s %08x %n.txt").generic_string();
  const std::string empty =
      std::filesystem::path(tovra::testing::UniqueTempPath("empty %s %08x %n.txt"))
          .generic_string();
  std::ofstream{empty};
  const struct {
    std::string path, message;
  } cases[] = {
      {missing, "Unable to open file : " + missing},
      {empty, "No line in file : " + empty},
  };
  tovra::Host host({.interfaceVersion = 20});
  ModuleUnderTest module(host);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    tovra::HostedFilter filter(host, *module.Find("Deinterlace"));
    filter.CallScript("Config(2, 1, \"" + c.path + "\")");
    EXPECT_EQ(filter.ScriptLine(), "Config(2, 1, \"" + c.path + "\")");
    ASSERT_TRUE(filter.DescribeOutput({.width = 16, .height = 16}).supported);
    try {
      filter.Start();
      ADD_FAILURE() << "Start returned";
    } catch (const tovra::HostError& error) {
      EXPECT_EQ(error.kind(), tovra::HostError::Kind::Reported);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  std::filesystem::remove(empty);
}

// Requests out of order and back to 0: Yadif and file mode give a run's frames from the frame
// jumped to.
TEST(HostConventions, DeinterlaceSeeksGiveTheFramesOfARunFromTheFrameJumpedTo) {
  const std::string ranges =
      std::filesystem::path(tovra::testing::UniqueTempPath("seek ranges.txt")).generic_string();
  std::ofstream(ranges) << "0 2 1\n3 4 3\n5 6 2\n7 8 0\n9 9 4\n";
  for (const char* format : {"Config(5, 0, \"\")", "Config(6, 0, \"\")"}) {
    for (const int32_t pixels : {XRGB8888, YUV420Planar}) {
      seek_check::SeekCase c{.filter = "Deinterlace", .script = format, .host = 20};
      c.stream.format = pixels;
      EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns(c));
    }
  }
  EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns(
      {.filter = "Deinterlace", .script = "Config(1, 1, \"" + ranges + "\")", .host = 20}));
  std::filesystem::remove(ranges);
}

}  // namespace
