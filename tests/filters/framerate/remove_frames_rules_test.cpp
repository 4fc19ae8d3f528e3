// Frame mapping and frame-count rules of Remove Frames, on the settings alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "filters/framerate/remove_frames.h"

namespace {

using Settings = TOVRA_RemoveFrames::Settings;

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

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
  EXPECT_EQ(TOVRA_RemoveFrames::SurvivingCount({0, 0, 0}, 7), 7);
  EXPECT_EQ(TOVRA_RemoveFrames::SurvivingCount({0, 5, 5}, 7), 7);
  EXPECT_EQ(TOVRA_RemoveFrames::SurvivingCount({0, -1, -1}, kMin64), kMin64);
}

TEST(RemoveFramesCount, SurvivorsOfTheLastIncompletePeriod) {
  struct Case {
    Settings settings;
    int64_t in, out;
  };
  const Case cases[] = {
      {{3, 1, 5}, 1000, 800},
      {{3, 1, 5}, 1003, 803},
      {{3, 1, 5}, 1004, 803},
      {{3, 1, 5}, 1005, 804},
      {{3, 1, 5}, -1, -1},
      {{3, 1, 5}, 0, 0},
      {{0, 0, 5}, 1234, 1234},
      {{1, 2, 5}, 7, 4},
      {{1, 2, 5}, 8, 4},
      {{1, 2, 5}, 9, 5},
      // Negative offsets: the count follows its own rule (the survivors of the last period are
      // the offset itself when r lies in the removed run), whatever the mapping does.
      {{-1, 1, 5}, 10, 7},
      {{-1, 1, 5}, 11, 8},
      {{-1, 1, 5}, -1, -1},
      {{-2, 1, 5}, -1, -2},
      {{-3, 1, 5}, -7, -7},
      // Negative removed runs add frames.
      {{0, -2, 5}, 12, 18},
      // Huge counts whose results fit.
      {{3, 1, 5}, kMax64, 7378697629483820646},
      {{3, 1, 5}, kMin64, -7378697629483820647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TOVRA_RemoveFrames::SurvivingCount(c.settings, c.in), c.out) << c.in;
}

// Products and sums past the 64-bit range wrap around as on the 32-bit host's machine: defined,
// the same on every build, and quiet under UBSan.
TEST(RemoveFramesMapping, ExtremeFramesAndSettingsWrapAround) {
  struct Case {
    Settings settings;
    int64_t outputFrame, source;
  };
  const Case cases[] = {
      {{0, 1, kMax32}, kMax64, -9223372032559808508},
      {{0, 1, 2}, kMax64, -1},
      {{0, 1, 2}, kMin64, 1},
      {{3, 1, 5}, kMax64, -6917529027641081857},
      {{3, 1, 5}, kMin64, 6917529027641081856},
      {{-7, 3, 10}, kMin64 + 5, 5270498306774157616},
      {{kMin32, kMin32, kMax32}, kMax64, 4611686016279904255},  // fits
  };
  for (const Case& c : cases)
    EXPECT_EQ(TOVRA_RemoveFrames::SourceFrame(c.settings, c.outputFrame), c.source)
        << c.outputFrame << " with period " << c.settings.period;
}

TEST(RemoveFramesCount, ExtremeCountsAndSettingsWrapAround) {
  struct Case {
    Settings settings;
    int64_t in, out;
  };
  const Case cases[] = {
      {{0, -1, 2}, kMax64, -4611686018427387905},
      {{0, -1, 2}, kMin64, 4611686018427387904},
      {{kMax32, kMin32, kMax32}, kMin64, -4294967296},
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
