// Deinterlace while the host seeks: Yadif starts its history again on a frame that does not
// follow, and file mode looks ranges up by the frame's own number, so every output equals a run
// started at the frame jumped to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/seek_check.h"
#include "tests/support/temp_path.h"

namespace {

using seek_check::SeekCase;
using seek_check::SeeksMatchSequentialRuns;

// Each stretch its own method, a freeze inside the stretch jumped into and one after it.
constexpr const char* kRanges = "0 2 1\n3 4 3\n5 6 2\n7 8 0\n9 9 4\n+2\n10 11 0\n";

class DeinterlaceSeeks : public ::testing::Test {
 protected:
  void SetUp() override {
    path = tovra::testing::UniqueTempPath("seek_ranges.txt");
    std::ofstream(path) << kRanges;
  }
  void TearDown() override { std::filesystem::remove(path); }
  std::string FileMode() const { return "Config(1, 1, \"" + path + "\")"; }
  std::string path;
};

TEST_F(DeinterlaceSeeks, EveryModeGivesTheFramesOfARunFromTheFrameJumpedTo) {
  for (const int32_t host : {12, 14, 20}) {
    for (const int32_t format : {XRGB8888, YUYV, YUV420Planar}) {
      for (const std::string& script :
           {std::string("Config(1, 0, \"\")"), std::string("Config(2, 0, \"\")"),
            std::string("Config(5, 0, \"\")"), std::string("Config(6, 0, \"\")"), FileMode()}) {
        SeekCase c{.filter = "Deinterlace", .script = script, .host = host};
        c.stream.format = format;
        EXPECT_TRUE(SeeksMatchSequentialRuns(c)) << "host " << host << " format " << format;
      }
    }
  }
  SeekCase offGrid{.filter = "Deinterlace", .script = FileMode()};
  offGrid.spacing = {.padding = 12, .misalign = 4, .bottomUp = true};
  EXPECT_TRUE(SeeksMatchSequentialRuns(offGrid));
}

// An old host carries no frame numbers: the filter can only count its calls, and the check
// sees the difference.
TEST_F(DeinterlaceSeeks, BelowInterface12CallsAreCounted) {
  for (const std::string& script : {std::string("Config(5, 0, \"\")"), FileMode()}) {
    EXPECT_FALSE(SeeksMatchSequentialRuns({.filter = "Deinterlace", .script = script, .host = 11}))
        << script;
    EXPECT_TRUE(SeeksMatchSequentialRuns(
        {.filter = "Deinterlace", .script = script, .requests = {0, 1, 2, 2, 3}, .host = 11}))
        << script;
  }
}

}  // namespace
