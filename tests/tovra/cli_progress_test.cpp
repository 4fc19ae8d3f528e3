// The progress line: its text, the length it expects, and silence when it is not wanted.
#include "tovra/cli_progress.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace tovra;

TEST(ProgressLine, FramesSpeedAndTimeLeftWhenTheLengthIsKnown) {
  struct Case {
    int64_t in, out, expected;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {150, 120, 240, 5.0, "frame 120/240 (50%), 150 in, 24.0 fps, 0:05 left"},
      {150, 120, -1, 5.0, "frame 120, 150 in, 24.0 fps"},
      {7, 0, 240, 0.5, "frame 0/240 (0%), 7 in, 0.0 fps"},  // no speed yet: no time left
      {300, 250, 240, 5.0, "frame 250, 300 in, 50.0 fps"},  // past a short estimate
      {90000, 86400, 172800, 3600.0, "frame 86400/172800 (50%), 90000 in, 24.0 fps, 1:00:00 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.in, c.out, c.expected, c.seconds), c.text);
}

TEST(ProgressLine, ExpectedFramesFollowTheChainsCountOrTheScaledEstimate) {
  EXPECT_EQ(ExpectedFrames(240, 1000, 0.8), 240);
  EXPECT_EQ(ExpectedFrames(-1, 300, 0.8), 240);  // Remove Frames 4 of 5 on an estimated length
  EXPECT_EQ(ExpectedFrames(-1, -1, 0.8), -1);
  EXPECT_EQ(ExpectedFrames(-1, 300, 0), -1);
}

TEST(ProgressLine, NothingIsDrawnWhenDisabled) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ProgressMeter meter(false, 10, out);
  meter.Update(1, 1);
  meter.Clear();
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
}

}  // namespace
