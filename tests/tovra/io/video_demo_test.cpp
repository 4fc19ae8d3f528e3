// The built-in demo clips: the telecine cadence they promise, field timing of the interlaced
// clip, and that both are the same on every run.
#include <gtest/gtest.h>

#include "tovra/io/demo_clips.h"

namespace tovra {
namespace {

TEST(DemoClips, TelecineCadenceIsTwoThreeTopFieldFirst) {
  // Film frames A B C D become top fields A B B C D and bottom fields A B C D D.
  const FieldSources expected[] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {3, 3},
                                   {4, 4}, {5, 5}, {5, 6}, {6, 7}, {7, 7}};
  for (int64_t v = 0; v < 10; ++v) {
    EXPECT_EQ(TelecineFieldSources(v).top, expected[v].top) << v;
    EXPECT_EQ(TelecineFieldSources(v).bottom, expected[v].bottom) << v;
  }
  EXPECT_EQ(TelecineFieldSources(299).top, 239);
}

// Whether every row of a field of `frame` equals that row of the scene at `time`.
bool FieldShowsScene(const Frame& frame, int parity, int64_t time) {
  Frame scene(YUV420Planar, kDemoWidth, kDemoHeight);
  RenderDemoScene(time, scene);
  for (int plane = 0; plane < 3; ++plane) {
    const PlaneSize size = frame.planeSize(plane);
    for (int32_t y = parity; y < size.rows; y += 2)
      if (!std::equal(frame.Row(plane, y), frame.Row(plane, y) + size.rowBytes,
                      scene.Row(plane, y)))
        return false;
  }
  return true;
}

TEST(DemoClips, FieldsShowTheSceneAtTheirOwnTimes) {
  DemoSource telecine(DemoKind::Telecine, 5, {.padding = 4});
  EXPECT_EQ(telecine.info().rate, (Rational{30000, 1001}));
  EXPECT_EQ(telecine.info().frameCount, 5);
  std::vector<Frame> frames;
  while (std::optional<Frame> frame = telecine.Next()) frames.push_back(std::move(*frame));
  ASSERT_EQ(frames.size(), 5u);
  // One film frame lasts 5 ticks of 1/120 s, one field 2.
  for (int64_t v = 0; v < 5; ++v) {
    EXPECT_TRUE(FieldShowsScene(frames[v], 0, 5 * TelecineFieldSources(v).top)) << v;
    EXPECT_TRUE(FieldShowsScene(frames[v], 1, 5 * TelecineFieldSources(v).bottom)) << v;
  }
  // Mixed frames really differ between their fields: the motion shows as combing.
  EXPECT_FALSE(FieldShowsScene(frames[2], 1, 5 * 1));

  DemoSource interlaced(DemoKind::Interlaced, 3, {});
  for (int64_t v = 0; v < 3; ++v) {
    const std::optional<Frame> frame = interlaced.Next();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(FieldShowsScene(*frame, 0, 4 * v)) << v;
    EXPECT_TRUE(FieldShowsScene(*frame, 1, 4 * v + 2)) << v;
  }
  EXPECT_FALSE(interlaced.Next());
}

TEST(DemoClips, EveryRunMakesTheSameFrames) {
  for (const DemoKind kind : {DemoKind::Telecine, DemoKind::Interlaced}) {
    DemoSource a(kind, 7, {}), b(kind, 7, {.padding = 9});
    for (int v = 0; v < 7; ++v) EXPECT_TRUE(a.Next()->SamePicture(*b.Next())) << v;
  }
  EXPECT_EQ(DemoKindFromName("demo:telecine"), DemoKind::Telecine);
  EXPECT_EQ(DemoKindFromName("demo:interlaced"), DemoKind::Interlaced);
  EXPECT_FALSE(DemoKindFromName("demo:other"));
}

}  // namespace
}  // namespace tovra
