// Placing pieces of sound in an output made of stretches of the source, and cutting them where
// the picture ends.
#include "tovra/io/sound_timeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using tovra::kOpenEnd;
using tovra::SoundTimeline;
using tovra::TimeRange;

TEST(SoundTimeline, PiecesLandAfterTheStretchesBeforeThemAndEdgesGoByTheirMiddle) {
  // Source 1.0-2.0 s and from 5.0 s on: the second stretch starts at 1.0 s in the output.
  SoundTimeline timeline({{1000000, 2000000}, {5000000, kOpenEnd}});
  struct Case {
    int64_t start, duration;
    std::optional<int64_t> at;
  };
  const Case cases[] = {
      {0, 24000, std::nullopt},        // before the first stretch
      {999000, 24000, std::nullopt},   // starts before it: left out, never negative
      {1000000, 24000, 0},             // its first piece
      {1500000, 40000, 500000},        // inside
      {1980000, 40000, std::nullopt},  // its middle is past the stretch's end
      {1970000, 40000, 970000},        // its middle is inside
      {3000000, 24000, std::nullopt},  // between the stretches
      {5000000, 24000, 1000000},       // the second stretch, after the first's second
      {9000000, 24000, 5000000},       // the open end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(timeline.Place(c.start, c.duration), c.at);
  }
  EXPECT_EQ(timeline.SourceAt(500000), 1500000);
  EXPECT_EQ(timeline.SourceAt(1500000), 5500000);

  // The picture ends at 1.2 s of output: nothing whose middle comes later.
  timeline.CutAt(1200000);
  EXPECT_EQ(timeline.Place(5170000, 40000), 1170000);
  EXPECT_EQ(timeline.Place(5190000, 40000), std::nullopt);
  // A subtitle (no duration) shows from its start.
  EXPECT_EQ(timeline.Place(5199000, 0), 1199000);
}

TEST(SoundTimeline, RangesOutOfOrderOrOpenBeforeTheLastAreRefused) {
  EXPECT_THROW(SoundTimeline({{2000000, 3000000}, {1000000, 1500000}}), std::invalid_argument);
  EXPECT_THROW(SoundTimeline({{0, kOpenEnd}, {5000000, 6000000}}), std::invalid_argument);
  EXPECT_THROW(SoundTimeline({{1000, 1000}}), std::invalid_argument);
}

TEST(SoundTimeline, EditListStretchesBecomeSourceTimes) {
  const auto ranges = tovra::TimeRangesOf({{0, 10}, {25, -1}}, {30000, 1001});
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].start, 0);
  EXPECT_EQ(ranges[0].end, 333667);  // 10 frames of 1001/30000 s
  EXPECT_EQ(ranges[1].start, 834167);
  EXPECT_EQ(ranges[1].end, kOpenEnd);
}

}  // namespace
