// Frame mapping and frame-count rules of Remove Frames, on the settings alone.
#include <gtest/gtest.h>

#include <vector>

#include "filters/framerate/remove_frames.h"

namespace {

using Settings = TOVRA_RemoveFrames::Settings;

TEST(RemoveFramesMapping, OutputFramesSkipTheRemovedRun) {
  struct Case {
    Settings settings;
    std::vector<int64_t> sources;  // of output frames 0, 1, 2, ...
  };
  const Case cases[] = {
      {{3, 1, 5}, {0, 1, 2, 4, 5, 6, 7, 9}},
      {{0, 1, 2}, {1, 3, 5, 7}},
      {{0, 0, 5}, {0, 1, 2, 3, 4, 5}},
      {{1, 2, 5}, {0, 3, 4, 5, 8, 9}},
  };
  for (const Case& c : cases) {
    for (size_t n = 0; n < c.sources.size(); ++n)
      EXPECT_EQ(TOVRA_RemoveFrames::SourceFrame(c.settings, static_cast<int64_t>(n)), c.sources[n])
          << "output frame " << n << " with period " << c.settings.period;
  }
}

TEST(RemoveFramesMapping, UnacceptedSettingsNeverDivideByZero) {
  EXPECT_EQ(TOVRA_RemoveFrames::SourceFrame({0, 5, 5}, 7), 7);
  EXPECT_EQ(TOVRA_RemoveFrames::SourceFrame({0, 6, 5}, 7), 7);
}

TEST(RemoveFramesCount, SurvivorsOfTheLastIncompletePeriod) {
  struct Case {
    Settings settings;
    int64_t in, out;
  };
  const Case cases[] = {
      {{3, 1, 5}, 1000, 800},  {{3, 1, 5}, 1003, 803}, {{3, 1, 5}, 1004, 803},
      {{3, 1, 5}, 1005, 804},  {{3, 1, 5}, -1, -1},    {{3, 1, 5}, 0, 0},
      {{0, 0, 5}, 1234, 1234}, {{1, 2, 5}, 7, 4},      {{1, 2, 5}, 8, 4},
      {{1, 2, 5}, 9, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TOVRA_RemoveFrames::SurvivingCount(c.settings, c.in), c.out) << c.in;
}

// Every mapped source frame exists, and the mapping is increasing: the count and the mapping
// agree for every clip length.
TEST(RemoveFramesCount, AgreesWithTheMapping) {
  const Settings settings[] = {{3, 1, 5}, {0, 1, 2}, {2, 3, 7}, {4, 1, 5}, {0, 0, 3}};
  for (const Settings& s : settings) {
    for (int64_t length = 0; length < 40; ++length) {
      const int64_t count = TOVRA_RemoveFrames::SurvivingCount(s, length);
      if (count > 0) {
        EXPECT_LT(TOVRA_RemoveFrames::SourceFrame(s, count - 1), length);
      }
      EXPECT_GE(TOVRA_RemoveFrames::SourceFrame(s, count), length);
    }
  }
}

}  // namespace
