// The five-frame plans, group after group, written "drop d: top/bottom ..." with the positions
// of the four kept pictures' field sources.
#include "filters/telecine/group_plan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a plan into one string so that a whole group can be compared with a literal. A pick whose
// as-is flag disagrees with its fields (equal positions must be flagged, unequal ones must not)
// adds a marker that no expected text contains, so a wrong flag fails the case too.
std::string Describe(const GroupPlan& plan) {
  std::string text = "drop " + std::to_string(plan.dropped) + ":";
  for (const FieldPick& pick : plan.picks) {
    text += " " + std::to_string(pick.top) + "/" + std::to_string(pick.bottom);
    if (pick.asIs != (pick.top == pick.bottom)) text += "(as-is flag wrong)";
  }
  return text;
}

struct PlanCase {
  const char* label;
  const char* file;
  // Combines with the inversion a range code carries: either one alone exchanges the two field
  // sources, both together cancel.
  bool invert;
  PlanVariant variant;
  // The length also sets how many groups the test builds; element i is the group that starts at
  // frame 5 * i.
  std::vector<std::string> groups;  // the plans of groups 0, 5, 10, ...
};

const PlanVariant kManual = PlanVariant::IvtcManual, kIvtc = PlanVariant::Ivtc;

// Positions count from the group's first frame, so 5 is the first frame of the next group. Phase p
// pairs position p with p + 1 and drops the second: phase 2 gives "drop 3" and the picture 3/2.
// For phase 4 the partner is position 5, so the last picture is 5/4 and each group drops its own
// position 0. In a text such as "0 6 0, 7 99999 3" frame 7 is position 2 of the group at 5.
const PlanCase kCases[] = {
    {"steady phase 2",
     "0 99999 2",
     false,
     kManual,
     {"drop 3: 0/0 1/1 3/2 4/4", "drop 3: 0/0 1/1 3/2 4/4", "drop 3: 0/0 1/1 3/2 4/4"}},
    {"code 7 is phase 2 inverted",
     "0 99999 7",
     false,
     kManual,
     {"drop 3: 0/0 1/1 2/3 4/4", "drop 3: 0/0 1/1 2/3 4/4"}},
    {"code 7 with the setting: the inversions cancel",
     "0 99999 7",
     true,
     kManual,
     {"drop 3: 0/0 1/1 3/2 4/4", "drop 3: 0/0 1/1 3/2 4/4"}},
    {"the setting alone inverts",
     "0 99999 2",
     true,
     kIvtc,
     {"drop 3: 0/0 1/1 2/3 4/4", "drop 3: 0/0 1/1 2/3 4/4"}},
    {"phase 4 joins the next group's first frame",
     "0 99999 4",
     false,
     kManual,
     {"drop 0: 1/1 2/2 3/3 5/4", "drop 0: 1/1 2/2 3/3 5/4"}},
    {"new range at position 2, old drop before it",
     "0 6 0\n7 99999 3",
     false,
     kManual,
     {"drop 1: 1/0 2/2 3/3 4/4", "drop 1: 1/0 2/2 4/3 5/4", "drop 4: 0/0 1/1 2/2 4/3"}},
    {"new range at position 2, new drop after it",
     "0 6 2\n7 99999 3",
     false,
     kManual,
     {"drop 3: 0/0 1/1 3/2 4/4", "drop 4: 0/0 1/1 2/2 4/3"}},
    {"next range after the group: partner before",
     "0 9 4\n10 99999 2",
     false,
     kManual,
     {"drop 0: 1/1 2/2 3/3 5/4", "drop 0: 1/1 2/2 3/3 4/3", "drop 3: 0/0 1/1 3/2 4/4"}},
    {"partner before, inverted",
     "0 9 9\n10 99999 2",
     false,
     kIvtc,
     {"drop 0: 1/1 2/2 3/3 4/5", "drop 0: 1/1 2/2 3/3 3/4"}},
    {"frames outside the range keep the last phase",
     "10 14 0",
     false,
     kManual,
     {"drop 3: 0/0 1/1 3/2 4/4", "drop 3: 0/0 1/1 3/2 4/4", "drop 1: 1/0 2/2 3/3 4/4",
      "drop 1: 1/0 2/2 3/3 4/4", "drop 1: 1/0 2/2 3/3 4/4"}},
    {"frames outside every range take the setting",
     "10 14 0",
     true,
     kManual,
     {"drop 3: 0/0 1/1 2/3 4/4", "drop 3: 0/0 1/1 2/3 4/4", "drop 1: 0/1 2/2 3/3 4/4"}},
    // IVTC takes the previous phase from the first covered frame, IVTC Manual only from frame 0.
    {"first covered frame at 3, IVTC Manual",
     "3 99999 4",
     false,
     kManual,
     {"drop 2: 0/0 1/1 3/3 5/4", "drop 0: 1/1 2/2 3/3 5/4"}},
    {"first covered frame at 3, IVTC",
     "3 99999 4",
     false,
     kIvtc,
     {"drop 0: 1/1 3/2 3/3 5/4", "drop 0: 1/1 2/2 3/3 5/4"}},
    // IVTC looks back only while the group's last frame is in a range.
    {"range ends before position 4, IVTC Manual",
     "0 3 4",
     false,
     kManual,
     {"drop 0: 1/1 2/2 3/3 4/3"}},
    {"range ends before position 4, IVTC", "0 3 4", false, kIvtc, {"drop 0: 1/1 2/2 3/3 5/4"}},
};

TEST(GroupPlan, PlansOfConsecutiveGroups) {
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(c.label);
    auto table = std::make_unique<SequenceTable>();
    const std::string text = c.file;
    ASSERT_EQ(ParseSequenceText(*table, text.data(), text.size()).kind, RangeFault::None);
    // One state serves all groups of a case and must see them in ascending order, because a plan
    // can depend on the phase left by the group before. With the range 10 to 14, the groups at 15
    // and 20 still drop position 1.
    PlanState state;
    std::vector<std::string> plans;
    for (size_t i = 0; i < c.groups.size(); ++i)
      plans.push_back(Describe(
          BuildGroupPlan(*table, state, static_cast<uint32_t>(5 * i), c.invert, c.variant)));
    EXPECT_EQ(plans, c.groups);
  }
}

TEST(GroupPlan, MarksOfAGroupWhereARangeStarts) {
  auto table = std::make_unique<SequenceTable>();
  const std::string text = "7 99999 8";
  ASSERT_EQ(ParseSequenceText(*table, text.data(), text.size()).kind, RangeFault::None);
  PlanState state;
  // The plan itself is not needed here; the call passes the state through group 0, as in a run
  // from the start.
  BuildGroupPlan(*table, state, 0, false, kManual);
  const GroupPlan plan = BuildGroupPlan(*table, state, 5, false, kManual);
  // Frame 7 is position 2 of the group at 5, so the change is marked there once, while the
  // inversion holds from there to the end of the group.
  const bool change[5] = {false, false, true, false, false};
  const bool inverted[5] = {false, false, true, true, true};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(plan.marks[k].change, change[k]) << k;
    EXPECT_EQ(plan.marks[k].inverted, inverted[k]) << k;
    EXPECT_FALSE(plan.marks[k].partnerBefore) << k;
  }
  EXPECT_EQ(state.lastRange, 0);
  // Code 8 splits into phase 3 and inversion, and the state keeps the bare phase.
  EXPECT_EQ(state.currentPhase, 3);
  EXPECT_EQ(state.previousPhase, 3);
  EXPECT_TRUE(state.inRange);
}

}  // namespace
