// IVTC's decision for a group of five frames: which one is dropped and how each of the other
// four is rebuilt, from the frames' evidence and what earlier groups locked of the 3:2 pattern.
#pragma once

#include <cstdint>

// Positions 0 to 4 of a group; 5 means none.
struct GroupState {
  static constexpr uint8_t kNone = 5;
  uint8_t pairFirst = kNone;   // first frame of the combed pair of the locked pattern
  uint8_t pairSecond = kNone;  // its second frame
  uint8_t dropMemory1 = kNone;
  uint8_t dropMemory2 = kNone;
  bool patternLost = false;
};

// One output picture: history slot of the bottom-field (or whole) frame in bits 0-3, of the
// top-field frame in bits 4-7; show as is, deinterlace the frame, or deinterlace the weave.
enum PlanBits : uint16_t {
  kShowAsIs = 0x100,
  kDeinterlaceFrame = 0x200,
  kDeinterlaceWeave = 0x400
};

struct DecisionOptions {
  bool stableSequence = false;
  bool disableZeroMode = false;
  bool disableDeinterlace = true;
  bool invertPolarity = false;
};

struct GroupDecision {
  uint8_t dropped;
  uint16_t words[5];  // the fifth equals the fourth
};

// `flags` of positions 0 ... 4 (field match and match previous are updated), their own totals,
// and the history slots of the frames at positions -1 ... 5 (`slots[p + 1]`).
GroupDecision DecideGroup(uint32_t (&flags)[5], const uint64_t (&ownTotals)[5],
                          const uint8_t (&slots)[7], GroupState& state,
                          const DecisionOptions& options);
