/*
 * Plans how five source frames become four pictures, from the ranges of a telecine sequence table.
 * Each frame is looked up and marked, which moves the running state along; then the dropped
 * position is chosen and the kept positions get their field sources. The state passes from group
 * to group, so groups have to be planned in order.
 */
#include "filters/telecine/group_plan.h"

namespace {

constexpr int kGroup = 5;

uint8_t NextPosition(uint8_t phase) { return static_cast<uint8_t>((phase + 1) % kGroup); }

// Marks one frame from the range that covers it and moves the state along.
FrameMark MarkFrame(const SequenceTable& table, PlanState& state, uint32_t frame,
                    bool invertPolarity, PlanVariant variant) {
  FrameMark mark{};
  const int range = FindRange(table, frame);
  if (range >= 0) {
    // Ivtc seeds the previous phase at the first covered frame since the reset, the other variant
    // only if the very first frame is covered.
    const bool firstCovered = variant == PlanVariant::Ivtc ? state.lastRange == PlanState::kNoRange
                                                           : frame == state.firstFrame;
    if (firstCovered) state.previousPhase = table.phase[range];
    state.currentPhase = table.phase[range];
    // lastRange survives uncovered gaps, so coming back to the same range is no change.
    mark.change = range != state.lastRange;
    state.lastRange = static_cast<uint16_t>(range);
    mark.inverted = (table.polarity[range] != 0) != invertPolarity;
    state.inRange = true;
  } else {
    mark.inverted = invertPolarity;
    mark.change = state.inRange;
    state.inRange = false;
  }
  return mark;
}

// With phase 2 before and now and no change in the group, q is 3 and firstChange 5, so position 3
// is dropped; position 2 joins with it and takes one of its fields.
uint8_t DroppedPosition(const FrameMark (&marks)[kGroup], const PlanState& state, int firstChange) {
  if (marks[0].change) return NextPosition(state.currentPhase);
  const uint8_t q = NextPosition(state.previousPhase);
  if (marks[q].change) return state.previousPhase;
  if (q < firstChange) return q;
  const uint8_t r = NextPosition(state.currentPhase);
  return r >= firstChange ? r : state.currentPhase;
}

FieldPick PickFor(const FrameMark& mark, uint8_t k) {
  // At k = 0 `before` wraps to 255, but it is read only with partnerBefore, which is set for
  // position 4 alone.
  const auto before = static_cast<uint8_t>(k - 1), after = static_cast<uint8_t>(k + 1);
  if (!mark.join) return {k, k, true};
  if (!mark.inverted)
    return mark.partnerBefore ? FieldPick{k, before, false} : FieldPick{after, k, false};
  return mark.partnerBefore ? FieldPick{before, k, false} : FieldPick{k, after, false};
}

}  // namespace

GroupPlan BuildGroupPlan(const SequenceTable& table, PlanState& state, uint32_t group,
                         bool invertPolarity, PlanVariant variant) {
  GroupPlan plan{};
  for (uint8_t k = 0; k < kGroup; ++k) {
    plan.marks[k] = MarkFrame(table, state, group + k, invertPolarity, variant);
    // Compared after MarkFrame, which may just have moved currentPhase to this frame's range.
    plan.marks[k].join = k == state.currentPhase;
  }

  // Position 4 takes its partner from position 3 when the next frame leaves the range.
  const int next = FindRange(table, group + kGroup);
  const bool leaves = next < 0 || next != state.lastRange;
  if (leaves && (variant == PlanVariant::IvtcManual || state.inRange))
    plan.marks[4].partnerBefore = true;

  int firstChange = kGroup;
  for (int k = kGroup - 1; k >= 0; --k) {
    if (plan.marks[k].change) firstChange = k;
  }
  plan.dropped = DroppedPosition(plan.marks, state, firstChange);
  if (firstChange >= 1 && firstChange <= 4) {
    const uint8_t r = NextPosition(state.currentPhase);
    if (r >= firstChange) plan.marks[r].join = true;
  }
  // Has to follow DroppedPosition, which still needs the phase of the group before.
  state.previousPhase = state.currentPhase;

  int kept = 0;
  for (uint8_t k = 0; k < kGroup; ++k) {
    if (k != plan.dropped) plan.picks[kept++] = PickFor(plan.marks[k], k);
  }
  return plan;
}
