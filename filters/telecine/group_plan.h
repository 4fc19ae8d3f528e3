// The five-frame plan of manual inverse telecine: for a group of five frames, which one is
// dropped and from which frames the two fields of each of the four remaining pictures come,
// as the telecine sequence file describes the group and its neighbours.
#pragma once

#include <cstdint>

#include "filters/telecine/sequence_file.h"

// What the plans remember from group to group; Start (and a restart) resets it.
struct PlanState {
  static constexpr uint16_t kNoRange = 9999;
  uint16_t lastRange = kNoRange;  // range of the most recent covered frame
  uint8_t currentPhase = 2;       // phase of the most recent covered frame
  uint8_t previousPhase = 2;      // current phase as the previous plan left it
  bool inRange = false;           // the most recent frame looked up was covered
  uint32_t firstFrame = 0;        // number of the first frame since the reset
};

struct FrameMark {
  bool join;           // joined with a neighbour
  bool change;         // starts a different range than the frame before it
  bool partnerBefore;  // the neighbour is the frame before (only ever for position 4)
  bool inverted;       // effective field polarity
};

// Source positions relative to the group's first frame, 0 to 5 (5 = the next group's first).
struct FieldPick {
  uint8_t top;
  uint8_t bottom;
  bool asIs;  // both fields from one frame
};

struct GroupPlan {
  FrameMark marks[5];
  uint8_t dropped;
  FieldPick picks[4];  // the kept positions in increasing order
};

// The two filters differ in when the previous phase is first taken from the file and in
// whether a group's last joined frame looks back only while in a range.
enum class PlanVariant : uint8_t { IvtcManual, Ivtc };

// The plan of the group whose first frame is `group`; updates `state`. Called once per group.
GroupPlan BuildGroupPlan(const SequenceTable& table, PlanState& state, uint32_t group,
                         bool invertPolarity, PlanVariant variant);
