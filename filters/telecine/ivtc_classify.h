// IVTC's per-frame evidence: from the field measurements of a frame and its neighbours, whether
// it combs, whether its fields match a neighbour's, whether it repeats a field of the 3:2
// pattern and whether a scene cut lies before or after it.
#pragma once

#include <cstdint>

// What the measurements keep per frame f. "Next" values compare f with f + 1 and are filled in
// when f + 1 arrives; "previous" values are the next values of f - 1, copied.
struct FrameMeasures {
  uint64_t ownTotal = 0, ownComb = 0;                         // IT, IC
  uint64_t nextTotal = 0, nextComb = 0;                       // NT, NC
  uint64_t prevTotal = 0, prevComb = 0;                       // PT, PC
  uint64_t bottom = 0, top = 0, comb = 0;                     // SB(f), ST(f), SC(f)
  uint64_t prevBottom = 0, prevTop = 0, prevCombPicture = 0;  // SB, ST, SC of f - 1
  uint32_t histogram128 = 0;                                  // difference bytes >= 128
};

enum FrameFlag : uint32_t {
  WeaveWorse = 1u << 0,
  Combed = 1u << 1,
  Peak = 1u << 2,
  CombMoved = 1u << 3,
  VisiblyCombed = 1u << 4,
  MatchPrevious = 1u << 5,
  FirstOfPair = 1u << 6,
  SecondOfPair = 1u << 7,
  CutBefore = 1u << 8,
  CutAfter = 1u << 9,
  FieldMatch = 1u << 10,
  RepeatEvidence = 1u << 11,
  PatternEvidence = 1u << 12,
  NextWeaveClean = 1u << 13,
  PreviousWeaveClean = 1u << 14,
  NextWeaveCombed = 1u << 15,
  PreviousWeaveCombed = 1u << 16,
};

struct ClassifyOptions {
  bool invertPolarity = false;
  bool blendAnime = false;
  bool disableZeroMode = false;
};

// Frames a - 2 ... a + 2, the measurements of frame a + 2 complete up to its own and previous
// values. `withPrevious` (frames before a were seen: call n > 3) enables the tests that look
// back one frame, `withHistory` (n > 4) those that look back further.
struct ClassifyWindow {
  const FrameMeasures* frames[5];  // [2] is frame a
  bool withPrevious;
  bool withHistory;
};

uint32_t ClassifyFrame(const ClassifyWindow& window, const ClassifyOptions& options);
