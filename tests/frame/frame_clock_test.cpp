// The frame each Run works on: the bitmap's own number from host 12, the count of Run calls
// below; and whether it follows the previous one.
#include "frame/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The three lists run in parallel, one element for each Run: the number given, then the frame and
// the follows answer expected.
struct ClockCase {
  const char* name;
  int32_t host;
  std::vector<int64_t> numbers;  // the source bitmap's frame number at each Run
  std::vector<int64_t> frames;
  std::vector<bool> follows;
};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(FrameClock, NumbersAndFollowsPerHost) {
  // Only a step of exactly one follows; a repeat, a skip or a jump back does not. At kMax the
  // repeat has to be answered without computing kMax + 1, which would overflow. Host 11 ignores
  // the numbers 7, 7, 0 and counts 0, 1, 2.
  const ClockCase cases[] = {
      {"sequential", 12, {0, 1, 2}, {0, 1, 2}, {false, true, true}},
      {"seek and back to 0",
       14,
       {5, 6, 7, 0, 1},
       {5, 6, 7, 0, 1},
       {false, true, true, false, true}},
      {"a frame served twice", 14, {3, 3, 4}, {3, 3, 4}, {false, false, true}},
      {"a frame skipped", 20, {0, 2, 3}, {0, 2, 3}, {false, false, true}},
      {"the largest number",
       14,
       {kMax - 1, kMax, kMax},
       {kMax - 1, kMax, kMax},
       {false, true, false}},
      {"old host counts calls", 11, {7, 7, 0}, {0, 1, 2}, {false, true, true}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameClock clock;
    clock.Restart();
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      FrameBitmap source{};
      source.frameNumber = c.numbers[i];
      const FrameTick tick = clock.Tick(source, c.host);
      EXPECT_EQ(tick.frame, c.frames[i]) << "run " << i;
      EXPECT_EQ(tick.follows, c.follows[i]) << "run " << i;
      // The accessors keep giving the result of the latest Tick.
      EXPECT_EQ(clock.frame(), tick.frame);
      EXPECT_EQ(clock.follows(), tick.follows);
    }
  }
}

TEST(FrameClock, RestartMakesTheNextTickAFirstOne) {
  // One host on each side of the change at 12.
  for (const int32_t host : {11, 14}) {
    SCOPED_TRACE(host);
    FrameClock clock;
    clock.Restart();
    FrameBitmap source{};
    for (int64_t n = 0; n < 3; ++n) {
      source.frameNumber = n;
      clock.Tick(source, host);
    }
    clock.Restart();
    source.frameNumber = 3;  // would follow frame 2
    const FrameTick tick = clock.Tick(source, host);
    EXPECT_FALSE(tick.follows);
    // The call count starts again at 0, while a number taken from the bitmap stays 3.
    EXPECT_EQ(tick.frame, host < 12 ? 0 : 3);
  }
}

}  // namespace
