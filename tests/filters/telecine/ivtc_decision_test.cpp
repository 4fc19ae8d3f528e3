// IVTC's group decision on hand-set frame flags. Slots are those of the first group after Start
// with history slot = frame number (the frame before position 0 in slot 9).
#include "filters/telecine/ivtc_decision.h"

#include <gtest/gtest.h>

#include <random>

#include "filters/telecine/ivtc_classify.h"

namespace {

// Index 0 is the frame before the group, indexes 1 to 5 are positions 0 to 4, and index 6 is the
// first frame after it. For positions inside the group slot and position are the same number,
// which the checks below rely on.
constexpr uint8_t kSlots[7] = {9, 0, 1, 2, 3, 4, 5};
constexpr uint64_t kEqualTotals[5] = {};

// The top field's slot goes into bits 4 to 7 and the bottom field's into bits 0 to 3: Weave(2, 1)
// is 0x21.
uint16_t Weave(int top, int bottom) { return static_cast<uint16_t>(top << 4 | bottom); }
uint16_t AsIs(int slot) { return static_cast<uint16_t>(kShowAsIs | slot); }

TEST(IvtcDecision, AdjacentPairLocksAndDropsItsSecond) {
  for (bool invert : {false, true}) {
    // Stops at 3 because the second of the pair, a + 1, must still be inside the group.
    for (uint8_t a = 0; a < 4; ++a) {
      uint32_t flags[5] = {};
      flags[a] |= FirstOfPair | RepeatEvidence;
      flags[a + 1] |= SecondOfPair | RepeatEvidence;
      GroupState state;
      DecisionOptions options;
      options.invertPolarity = invert;
      const GroupDecision d = DecideGroup(flags, kEqualTotals, kSlots, state, options);
      EXPECT_EQ(d.dropped, a + 1) << int{a};
      EXPECT_EQ(state.pairFirst, a);
      EXPECT_EQ(state.pairSecond, a + 1);
      // Frame a is rebuilt: its bottom field and frame a + 1's top field (reversed inverted).
      const uint16_t rebuilt = invert ? Weave(a, a + 1) : Weave(a + 1, a);
      // Counts the kept pictures while p walks the positions. For a = 1 the words are 0 as is, the
      // weave 2/1, then 3 and 4 as is.
      int k = 0;
      for (int p = 0; p < 5; ++p) {
        if (p == a + 1) continue;
        EXPECT_EQ(d.words[k++], p == a ? rebuilt : AsIs(p)) << int{a} << " position " << p;
      }
      // Only four pictures are kept, so the fifth word repeats the fourth.
      EXPECT_EQ(d.words[4], d.words[3]);
    }
  }
}

TEST(IvtcDecision, PairApartDoesNotLock) {
  uint32_t flags[5] = {};
  flags[1] |= FirstOfPair;
  // One frame lies between the two halves, so they are not taken as a pair and nothing is
  // remembered.
  flags[3] |= SecondOfPair;
  GroupState state;
  DecideGroup(flags, kEqualTotals, kSlots, state, {});
  EXPECT_EQ(state.pairFirst, GroupState::kNone);
  EXPECT_EQ(state.pairSecond, GroupState::kNone);
}

TEST(IvtcDecision, CutKeepsTheOldPatternBeforeIt) {
  uint32_t flags[5] = {};
  flags[2] |= CutBefore;
  GroupState state;
  // The pair 0/1 comes from earlier groups and lies wholly before the cut at position 2. It is
  // therefore still rebuilt and its second frame dropped, but it is forgotten for the next group.
  state.pairFirst = 0;
  state.pairSecond = 1;
  const GroupDecision d = DecideGroup(flags, kEqualTotals, kSlots, state, {});
  EXPECT_EQ(d.dropped, 1);
  EXPECT_EQ(d.words[0], Weave(1, 0));
  EXPECT_EQ(d.words[1], AsIs(2));
  EXPECT_EQ(state.pairFirst, GroupState::kNone);
  EXPECT_EQ(state.pairSecond, GroupState::kNone);
}

TEST(IvtcDecision, StableSequenceRebuildsTheLockedPair) {
  uint32_t flags[5] = {NextWeaveClean, NextWeaveClean, NextWeaveClean, 0, 0};
  GroupState state;
  state.pairFirst = 1;
  state.pairSecond = 2;
  DecisionOptions options;
  options.stableSequence = true;
  const GroupDecision d = DecideGroup(flags, kEqualTotals, kSlots, state, options);
  EXPECT_EQ(d.dropped, 2);
  // The flags are also an output: none held FieldMatch on entry, and the call adds it to the two
  // frames of the locked pair.
  for (int p = 0; p < 5; ++p) EXPECT_EQ((flags[p] & FieldMatch) != 0, p == 1 || p == 2) << p;
  EXPECT_EQ(d.words[0], AsIs(0));
  EXPECT_EQ(d.words[1], Weave(2, 1));
  EXPECT_EQ(d.words[2], AsIs(3));
}

TEST(IvtcDecision, WithoutEvidenceDropsTheFirstLargestOwnTotal) {
  uint32_t flags[5] = {};
  // The 9 occurs at positions 1 and 2; the tie goes to the earlier one.
  const uint64_t totals[5] = {5, 9, 9, 1, 0};
  GroupState state;
  EXPECT_EQ(DecideGroup(flags, totals, kSlots, state, {}).dropped, 1);
}

// Whatever the flags: one position dropped, the other four in order, each word naming its own
// frame, and nothing deinterlaced while deinterlacing is off.
TEST(IvtcDecision, AnyFlagsGiveAWellFormedPlan) {
  std::mt19937 random(1414);
  std::uniform_int_distribution<uint32_t> bits(0, (1u << 17) - 1);
  std::uniform_int_distribution<int> position(0, 5);
  // Lives across all trials, so each decision starts from whatever pair and drop memory the random
  // groups before it left behind.
  GroupState state;
  for (int trial = 0; trial < 2000; ++trial) {
    uint32_t flags[5];
    // Combining two draws leaves each bit set about one time in four, which keeps the flag sets
    // sparse.
    for (uint32_t& f : flags) f = bits(random) & bits(random);
    const uint64_t totals[5] = {bits(random), bits(random), bits(random), bits(random), 7};
    DecisionOptions options;
    // The periods 2, 3, 5 and 7 share no factor, so every combination of the options and the
    // forced pairSecond occurs within 210 trials.
    options.disableDeinterlace = trial % 2 == 0;
    options.stableSequence = trial % 3 == 0;
    options.invertPolarity = trial % 5 == 0;
    if (trial % 7 == 0) state.pairSecond = static_cast<uint8_t>(position(random));
    const GroupDecision d = DecideGroup(flags, totals, kSlots, state, options);
    ASSERT_LT(d.dropped, 5) << trial;
    int k = 0;
    for (int p = 0; p < 5; ++p) {
      if (p == d.dropped) continue;
      const uint16_t w = d.words[k++];
      if (options.disableDeinterlace) {
        EXPECT_EQ(w & (kDeinterlaceFrame | kDeinterlaceWeave), 0);
      }
      // The frame's own slot must supply at least one field; the other may come from a neighbour,
      // including slot 9 or 5 outside the group. An as-is word holds its slot in the low four bits
      // and passes through the first half.
      const bool own = (w & 15) == p || (w >> 4 & 15) == p;
      EXPECT_TRUE(own) << trial << " position " << p << " word " << w;
    }
    EXPECT_LE(state.pairFirst, 5);
    EXPECT_LE(state.pairSecond, 5);
    EXPECT_LE(state.dropMemory1, 5);
    EXPECT_LE(state.dropMemory2, 5);
  }
}

}  // namespace
