// Segment plans: cuts on the chain's unit, pre-rolls that cover every lag and history, output
// ranges that tile the single run's output, and the pattern search for frame-selecting filters.
#include "tovra/segment_plan.h"

#include <gtest/gtest.h>

#include "tovra/segment_reach.h"

namespace {

using namespace tovra;

// A step that gives one frame for each frame it takes, described by its lag and history alone.
StepReach Plain(int32_t lag, int32_t history, int32_t group = 1) {
  StepReach step;
  step.name = "filter";
  step.lag = lag;
  step.history = history;
  step.group = group;
  return step;
}

// A step that drops or repeats frames: Selecting(5, 4) gives four frames for every five it takes.
StepReach Selecting(int64_t inputGroup, int64_t outputGroup) {
  StepReach step;
  step.name = "selecting";
  step.inputGroup = inputGroup;
  step.outputGroup = outputGroup;
  return step;
}

// The numbers from unit on are what the plan should hold; those before it are what is asked for.
struct PlanCase {
  const char* what;
  std::vector<StepReach> steps;
  int64_t inputFrames, outputFrames, pieces;
  int64_t unit, preRoll, postRoll;
  size_t segments;
};

TEST(SegmentPlan, CutsOnTheUnitAndTilesInputAndOutput) {
  // The pre-roll adds up lags and histories: 1 + 2 gives 3, and a second step of 2 + 2 makes 7. It
  // is then rounded up to the unit, so 7 + 10 becomes 20 with groups of five. Removing one of five
  // from 103 frames leaves 80 from the 20 full groups and the 3 after them, hence 83.
  const PlanCase cases[] = {
      {"no filter", {}, 100, 100, 4, 1, 0, 1, 4},
      {"yadif", {Plain(1, 2)}, 100, 100, 8, 1, 3, 3, 8},
      {"lags add up", {Plain(1, 2), Plain(2, 2)}, 100, 100, 3, 1, 7, 6, 3},
      {"remove 1 of 5", {Selecting(5, 4)}, 103, 83, 4, 5, 5, 10, 4},
      {"ivtc group", {Plain(7, 10, 5)}, 52, 52, 5, 5, 20, 15, 4},
      {"two selections", {Selecting(5, 4), Selecting(2, 1)}, 100, 40, 4, 5, 10, 15, 4},
      {"short input", {Plain(1, 2)}, 3, 3, 8, 1, 3, 3, 3},
      {"one piece", {Plain(1, 2)}, 50, 50, 1, 1, 3, 3, 1},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SegmentPlan plan = PlanSegments(c.steps, c.inputFrames, c.outputFrames, c.pieces);
    EXPECT_EQ(plan.unit, c.unit);
    EXPECT_EQ(plan.preRoll, c.preRoll);
    EXPECT_EQ(plan.postRoll, c.postRoll);
    ASSERT_EQ(plan.segments.size(), c.segments);
    // Running ends of the segments so far. Each segment must begin exactly where the last one
    // ended, in the input and in the output, so a gap or an overlap shows at once.
    int64_t input = 0, output = 0;
    for (const Segment& s : plan.segments) {
      EXPECT_EQ(s.first, input);
      EXPECT_EQ(s.first % plan.unit, 0);
      // The rolls are cut off at the ends of the input, so the first segment has no pre-roll and
      // the last no post-roll.
      EXPECT_EQ(s.feedFirst, std::max<int64_t>(0, s.first - plan.preRoll));
      EXPECT_EQ(s.feedEnd, std::min(c.inputFrames, s.end + plan.postRoll));
      EXPECT_EQ(s.outFirst, output);
      EXPECT_GT(s.frames(), 0);
      EXPECT_EQ(s.feedOutFirst, OutputFrameAt(plan, s.feedFirst));
      input = s.end;
      output = s.outEnd;
    }
    EXPECT_EQ(input, c.inputFrames);
    EXPECT_EQ(output, c.outputFrames);
  }
}

TEST(SegmentPlan, NamesTheFiltersWhoseStateReachesFurther) {
  StepReach ivtc = Plain(7, 10, 5);
  ivtc.name = "IVTC";
  // Only the step marked as carried is named in carriedBy; its settle frames are added to the
  // pre-roll.
  ivtc.carried = true;
  ivtc.settle = 25;
  const SegmentPlan plan = PlanSegments({Plain(1, 2), ivtc}, 1000, 1000, 4);
  EXPECT_EQ(plan.carriedBy, std::vector<std::string>{"IVTC"});
  EXPECT_EQ(plan.preRoll, 45);  // 3 + 7 + 10 + 25, on the group of five
}

TEST(SegmentPlan, ShortestSegmentKeepsShortInputsInOnePiece) {
  // The last argument is the shortest length allowed and wins over the number of pieces: 1000
  // frames at 250 or more make four segments, though eight were asked for.
  EXPECT_EQ(PlanSegments({}, 100, 100, 8, 250).segments.size(), 1u);
  EXPECT_EQ(PlanSegments({}, 1000, 1000, 8, 250).segments.size(), 4u);
  EXPECT_TRUE(PlanSegments({}, 0, 0, 8).segments.empty());
}

TEST(SelectionPattern, FindsTheSmallestRepeat) {
  std::vector<int64_t> removeOneOfFive, doubling, identity, irregular;
  for (int64_t n = 0; n < 60; ++n) {
    // Gives 1 2 3 4, 6 7 8 9 and so on, so the first frame of each five is missing. The pattern
    // has to be found although it does not start at frame 0.
    removeOneOfFive.push_back(n / 4 * 5 + n % 4 + 1);
    doubling.push_back(n / 2);
    identity.push_back(n);
    // The steps between squares keep growing, so no group repeats.
    irregular.push_back(n * n);
  }
  const auto remove = FindSelectionPattern(removeOneOfFive, 20);
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->inputGroup, 5);
  EXPECT_EQ(remove->outputGroup, 4);
  const auto twice = FindSelectionPattern(doubling, 20);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->inputGroup, 1);
  EXPECT_EQ(twice->outputGroup, 2);
  // Any group length would fit the identity; the smallest one is wanted.
  EXPECT_EQ(FindSelectionPattern(identity, 20)->inputGroup, 1);
  EXPECT_FALSE(FindSelectionPattern(irregular, 20));
}

}  // namespace
