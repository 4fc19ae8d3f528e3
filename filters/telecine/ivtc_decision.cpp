/*
 * Picks which of five frames to drop and builds the plan words that show the other four.
 * DecideGroup weighs the frames' flags in a fixed order of steps, from a clear pair in this group,
 * through cuts and the remembered pattern, to weaker evidence; the first step to name a frame
 * wins, and the last one always names one. FinishGroup then repairs field matches, updates the
 * memory of drops and writes the words. GroupState carries the pair, the recent drops and
 * patternLost onward, so groups must come in order with one state per stream.
 */
#include "filters/telecine/ivtc_decision.h"

#include <initializer_list>

#include "filters/telecine/ivtc_classify.h"

namespace {

constexpr uint8_t kNone = GroupState::kNone;

// Holds the caller's array by reference, so Set and Clear change what later queries see and what
// the caller gets back.
class Group {
 public:
  explicit Group(uint32_t (&flags)[5]) : flags_(flags) {}
  uint32_t Flags(int p) const { return flags_[p]; }
  bool Has(int p, uint32_t flag) const { return (flags_[p] & flag) != 0; }
  void Set(int p, uint32_t flag) { flags_[p] |= flag; }
  void Clear(int p, uint32_t flag) { flags_[p] &= ~flag; }
  int Count(uint32_t flag, int from = 0) const {
    int count = 0;
    for (int p = from; p < 5; ++p) count += Has(p, flag) ? 1 : 0;
    return count;
  }
  uint8_t First(uint32_t flag, int from = 0) const {
    for (int p = from; p < 5; ++p)
      if (Has(p, flag)) return static_cast<uint8_t>(p);
    return kNone;
  }
  uint8_t Last(uint32_t flag) const {
    for (int p = 4; p >= 0; --p)
      if (Has(p, flag)) return static_cast<uint8_t>(p);
    return kNone;
  }
  void ClearMatch(int from, int to) {
    for (int p = from; p <= to; ++p) Clear(p, FieldMatch);
  }

 private:
  uint32_t (&flags_)[5];
};

inline uint8_t Next(uint8_t p) { return static_cast<uint8_t>((p + 1) % 5); }
inline uint8_t Previous(uint8_t p) { return static_cast<uint8_t>((p + 4) % 5); }
// Adjacent positions of the cycle, (0, 4) included; lo < hi.
inline bool Adjacent(uint8_t lo, uint8_t hi) { return hi == lo + 1 || (lo == 0 && hi == 4); }

// The candidate among the positions with `flag` (both peak and comb moved when `flag` holds
// both): the only one; among several the pair's second, then its first, then the lowest.
uint8_t ByMotion(const Group& g, uint32_t flag, const GroupState& state) {
  auto has = [&](int p) { return (g.Flags(p) & flag) == flag; };
  int count = 0;
  uint8_t first = kNone;
  for (int p = 0; p < 5; ++p)
    if (has(p)) {
      if (first == kNone) first = static_cast<uint8_t>(p);
      ++count;
    }
  if (count > 1) {
    if (state.pairSecond != kNone && has(state.pairSecond)) return state.pairSecond;
    if (state.pairFirst != kNone && has(state.pairFirst)) return state.pairFirst;
  }
  return first;
}

// No frame of the group matches a neighbour's fields: the pattern, combing, recent drops and
// motion decide, and failing all the frame that differs most from itself.
uint8_t FallbackWithoutMatch(Group& g, const GroupState& state, const DecisionOptions& options,
                             uint8_t maxPos) {
  if (state.pairSecond != kNone) return state.pairSecond;
  if (state.pairFirst != kNone) return Next(state.pairFirst);
  uint8_t cand = g.First(Combed);
  if (cand == kNone) cand = g.First(WeaveWorse);
  if (cand == kNone && !options.disableDeinterlace) cand = g.First(VisiblyCombed);
  if (cand != kNone) return cand;
  const uint8_t m1 = state.dropMemory1, m2 = state.dropMemory2;
  // A single remembered drop is repeated. Two neighbours in the cycle give the later one, so 2 and
  // 3 give 3, while 0 and 4 give 0.
  if ((m1 == kNone) != (m2 == kNone)) return m1 != kNone ? m1 : m2;
  if (m1 != kNone) {
    const uint8_t lo = m1 < m2 ? m1 : m2, hi = m1 < m2 ? m2 : m1;
    if (lo == 0 && hi == 4) return 0;
    return hi == lo + 1 ? hi : m1;
  }
  if (g.Count(Peak) == 2 && g.Has(0, Peak) && g.Has(4, Peak)) {
    // Peaks at both ends are neighbours in the cycle, so 4 counts as the first and 0, the second,
    // is dropped. The match set here gives frame 4 a woven word in FinishGroup.
    g.Set(4, FieldMatch);
    return 0;
  }
  for (uint32_t flag : {Peak | CombMoved, uint32_t{Peak}, uint32_t{CombMoved}}) {
    cand = ByMotion(g, flag, state);
    if (cand != kNone) return cand;
  }
  return maxPos;
}

uint16_t Word(uint8_t top, uint8_t bottom) { return static_cast<uint16_t>(top << 4 | bottom); }

// Steps after the drop is known: field match repaired from the pattern, the drop memories,
// match previous after a cut, and the four plan words.
GroupDecision FinishGroup(Group& g, GroupState& state, const DecisionOptions& options, uint8_t drop,
                          bool found, int nMatch, const uint8_t (&slots)[7]) {
  const uint8_t pairFirst = state.pairFirst, pairSecond = state.pairSecond;
  uint8_t& m1 = state.dropMemory1;
  uint8_t& m2 = state.dropMemory2;
  // Runs only when no step settled the matches itself. Without a usable pair the two remembered
  // drops stand in for it, and the earlier of them in the cycle is matched: 4 for (0, 4), because
  // 0 follows it.
  if (!found) {
    if ((pairFirst == kNone && pairSecond == kNone) || state.patternLost) {
      if (m1 != kNone && m2 != kNone) {
        const uint8_t lo = m1 < m2 ? m1 : m2, hi = m1 < m2 ? m2 : m1;
        if (Adjacent(lo, hi) && (drop == m1 || drop == m2)) {
          const uint8_t lower = (lo == 0 && hi == 4) ? 4 : lo;
          if (g.Has(lower, NextWeaveClean)) g.Set(lower, FieldMatch);
        }
      }
    } else if (pairFirst != kNone) {
      // A pairFirst just before the drop needs a clean weave with the next frame; with pairFirst =
      // 4 and drop 0 the cycle wraps.
      if (pairFirst == drop || (pairFirst == Previous(drop) && g.Has(pairFirst, NextWeaveClean)))
        g.Set(pairFirst, FieldMatch);
    } else if (pairSecond == drop ||
               (pairSecond == Next(drop) && g.Has(Previous(pairSecond), NextWeaveClean))) {
      g.Set(Previous(pairSecond), FieldMatch);
    }
  }
  // At most two drops are remembered, and they must be neighbours in the cycle. From m1 = 1, a
  // drop at 2 is stored in m2. A drop at 3 instead clears both, and the test below then starts
  // again with m1 = 3.
  if (m1 == kNone) {
    m1 = drop;
  } else if (m2 == kNone && m1 != drop) {
    m2 = drop;
    const uint8_t lo = m1 < m2 ? m1 : m2, hi = m1 < m2 ? m2 : m1;
    if (!Adjacent(lo, hi)) m1 = m2 = kNone;
  }
  if (drop != m1 && drop != m2) {
    m1 = drop;
    m2 = kNone;
  }
  // A weave with the next frame would mix two scenes, so the match is turned to the previous frame
  // before the words are built.
  for (int p = 0; p < 5; ++p)
    if (g.Has(p, FieldMatch) && g.Has(p, CutAfter)) g.Set(p, MatchPrevious);

  GroupDecision decision{drop, {}};
  const bool deinterlace = !options.disableDeinterlace;
  int k = 0;
  for (int p = 0; p < 5; ++p) {
    if (p == drop) continue;
    // Frame p sits at p + 1: slots[0] is the neighbour before the group and slots[6] the one
    // after, so p = 0 and p = 4 can be woven too.
    const uint8_t s = slots[p + 1];
    uint16_t word;
    // Combed alone is weak evidence once more than two frames match, so such a frame is shown
    // unwoven.
    const bool onlyCombed = g.Has(p, Combed) && !g.Has(p, VisiblyCombed) && !g.Has(p, WeaveWorse) &&
                            !g.Has(p, RepeatEvidence) && !g.Has(p, PatternEvidence) && nMatch > 2;
    if (!g.Has(p, FieldMatch) || onlyCombed) {
      word = static_cast<uint16_t>(
          s | (g.Has(p, VisiblyCombed) && deinterlace ? kDeinterlaceFrame : kShowAsIs));
    } else if (!g.Has(p, MatchPrevious)) {
      const uint8_t t = slots[p + 2];
      // A next match takes the top field from the following frame and keeps its own bottom one;
      // inverted polarity swaps the two. A previous match keeps its own top instead.
      word = options.invertPolarity ? Word(s, t) : Word(t, s);
      if (g.Has(p, NextWeaveCombed) && deinterlace) word |= kDeinterlaceWeave;
    } else {
      const uint8_t t = slots[p];
      word = options.invertPolarity ? Word(t, s) : Word(s, t);
      if (g.Has(p, PreviousWeaveCombed) && deinterlace) word |= kDeinterlaceWeave;
    }
    decision.words[k++] = word;
  }
  // The loop skips exactly one position and fills words 0 to 3, so the fifth repeats the fourth.
  decision.words[4] = decision.words[3];
  return decision;
}

}  // namespace

GroupDecision DecideGroup(uint32_t (&flags)[5], const uint64_t (&ownTotals)[5],
                          const uint8_t (&slots)[7], GroupState& state,
                          const DecisionOptions& options) {
  Group g(flags);
  const bool stable = options.stableSequence;
  // These counts describe the incoming evidence: later Set and ClearMatch calls do not change
  // them.
  const int nCut = g.Count(CutBefore), nMatch = g.Count(FieldMatch);
  const int nFirst = g.Count(FirstOfPair), nSecond = g.Count(SecondOfPair);
  const int nRepeat = g.Count(RepeatEvidence);
  uint8_t maxPos = 0;
  for (uint8_t p = 1; p < 5; ++p)
    if (ownTotals[p] > ownTotals[maxPos]) maxPos = p;
  uint8_t drop = kNone;
  bool found = false;
  uint8_t& pairFirst = state.pairFirst;
  uint8_t& pairSecond = state.pairSecond;

  // Whether no position outside `a` and `b` from `from` on has repeat evidence.
  auto repeatOnlyAt = [&g](uint8_t a, uint8_t b, int from) {
    for (int p = from; p < 5; ++p)
      if (p != a && p != b && g.Has(p, RepeatEvidence)) return false;
    return true;
  };

  int step = 1;
  // Fills in only the half of the pair still unknown. Without stable sequence, step 2 then
  // replaces a known half by this group's evidence.
  if (nCut == 0 && nFirst <= 1 && nSecond <= 1 && (pairFirst == kNone || pairSecond == kNone)) {
    if (nFirst == 1 && pairFirst == kNone) pairFirst = g.First(FirstOfPair);
    if (nSecond == 1 && pairSecond == kNone) pairSecond = g.First(SecondOfPair);
  }
  // Step 2.
  if (!stable) {
    if (nCut > 0) {
      step = 5;
    } else if (nFirst > 1) {
      step = 4;
    } else if (nSecond <= 1) {
      if (nFirst == 1) pairFirst = g.First(FirstOfPair);
      if (nSecond == 1) pairSecond = g.First(SecondOfPair);
    }
  } else if (nCut > 0) {
    step = 5;
  }
  // Step 3: lock.
  if (step < 4 && nFirst == 1 && nSecond == 1 && nRepeat <= 2) {
    const uint8_t a = g.First(FirstOfPair), b = g.First(SecondOfPair);
    if (b == Next(a) && repeatOnlyAt(a, b, 0)) {
      if (stable) g.ClearMatch(0, 4);
      pairFirst = a;
      pairSecond = b;
      drop = b;
      g.Set(a, FieldMatch);
      g.Set(b, FieldMatch);
      found = true;
      state.patternLost = false;
    }
  }
  // Step 4.
  if (step <= 4) {
    // A lock meets this condition too, so the reset below never wipes its pair. Conflicting
    // evidence without stable sequence falls through to that reset.
    if (stable || (nFirst <= 1 && nSecond <= 1 && nRepeat <= 2)) step = 8;
  }
  if (step <= 5) {
    // Step 5: reset, keeping the old pattern before the cut.
    const uint8_t oldFirst = pairFirst, oldSecond = pairSecond;
    pairFirst = pairSecond = kNone;
    state.patternLost = false;
    if (nCut == 0 || drop != kNone) {
      step = 8;
    } else {
      const uint8_t cutPos = g.First(CutBefore);
      if (cutPos > 0 && (oldFirst != kNone || oldSecond != kNone)) {
        if (stable) g.ClearMatch(0, cutPos - 1);
        if (oldSecond == 0 || oldFirst == 4) {
          drop = 0;
          g.Set(0, FieldMatch);
        } else if (oldSecond != kNone) {
          if (oldSecond - 1 < cutPos) g.Set(oldSecond - 1, FieldMatch);
          // The old pattern may name the drop only on its own side of the cut: with cutPos = 2 and
          // oldSecond = 2, frame 1 is matched but the drop stays open.
          if (oldSecond < cutPos) {
            drop = oldSecond;
            g.Set(oldSecond, FieldMatch);
          }
        } else {
          if (oldFirst < cutPos) g.Set(oldFirst, FieldMatch);
          if (oldFirst + 1 < cutPos) {
            g.Set(oldFirst + 1, FieldMatch);
            drop = static_cast<uint8_t>(oldFirst + 1);
          }
        }
      }
      // Step 6: after the cut.
      const uint8_t c4 = g.Last(CutBefore);
      const int nFirstAfter = g.Count(FirstOfPair, c4), nSecondAfter = g.Count(SecondOfPair, c4);
      const int nMatchAfter = g.Count(FieldMatch, c4);
      bool lock = false;
      uint8_t a = kNone, b = kNone;
      if (nFirstAfter <= 1 && nSecondAfter <= 1 && nFirstAfter + nSecondAfter > 0) {
        bool clear = true;
        for (int p = c4; p < 5; ++p)
          if (!g.Has(p, FirstOfPair) && !g.Has(p, SecondOfPair) && g.Has(p, RepeatEvidence))
            clear = false;
        if (clear) {
          if (nFirstAfter == 1) pairFirst = g.First(FirstOfPair, c4);
          if (nSecondAfter == 1) pairSecond = g.First(SecondOfPair, c4);
          if (pairFirst != kNone && pairSecond != kNone && pairSecond != Next(pairFirst)) {
            pairFirst = pairSecond = kNone;
          } else {
            lock = true;
          }
        }
      } else if (nMatchAfter == 2) {
        a = g.First(FieldMatch, c4);
        b = g.Last(FieldMatch);
        lock = (b == a + 1 || (a == c4 && b == 4)) && repeatOnlyAt(a, b, c4);
      }
      if (lock) {
        if (pairFirst == kNone && pairSecond == kNone) {
          // Of two neighbours the later is dropped, of matches at the two ends of the stretch
          // after the cut the first: 1 and 4 drop 1, 3 and 4 drop 4.
          if (drop == kNone) drop = (b == 4 && a != 3) ? a : b;
        } else {
          if (stable) g.ClearMatch(c4, 4);
          uint8_t r;
          if (pairSecond != kNone) {
            g.Set(pairSecond, FieldMatch);
            r = Previous(pairSecond);
          } else {
            g.Set(pairFirst, FieldMatch);
            r = Next(pairFirst);
          }
          // The partner is matched only if it lies after the cut: with c4 = 2 and pairSecond = 2,
          // r is 1 and is left alone. With only pairFirst = 4 known, r is 0 and the drop falls
          // back to 4.
          if (r >= c4) g.Set(r, FieldMatch);
          if (drop == kNone) drop = pairSecond != kNone ? pairSecond : (r >= c4 ? r : pairFirst);
        }
      }
      // Step 7.
      if (drop != kNone) found = true;
    }
  }
  // Step 8.
  if (pairFirst != kNone && pairSecond != kNone && pairSecond != Next(pairFirst)) {
    pairFirst = pairSecond = kNone;
    state.patternLost = false;
  }
  if (nCut > 0) state.dropMemory1 = state.dropMemory2 = kNone;
  uint8_t cand = drop;
  const bool locked = pairFirst != kNone || pairSecond != kNone;
  // A single known half gives the other, so pairFirst = 4 makes pairB 0. With neither known these
  // values mean nothing, which is why each use below tests locked first.
  const uint8_t pairA = pairFirst != kNone ? pairFirst : Previous(pairSecond);
  const uint8_t pairB = pairFirst != kNone ? Next(pairFirst) : pairSecond;

  // Step 9: the locked pattern against weak evidence.
  if (cand == kNone && nCut == 0 && nMatch <= 2 && nFirst == 0 && nSecond == 0 && locked) {
    bool q = true;
    for (int p = 0; p < 5; ++p)
      if (!g.Has(p, FieldMatch) && g.Has(p, RepeatEvidence)) q = false;
    if (nMatch == 0) {
      // An unclean weave at either half ends the trust in the pair. patternLost stays set across
      // groups, and while it is set a remembered drop is preferred to pairB.
      if (!g.Has(pairA, NextWeaveClean) || !g.Has(pairB, NextWeaveClean)) state.patternLost = true;
      if (state.patternLost) cand = state.dropMemory1 != kNone ? state.dropMemory1 : pairB;
    } else if (nMatch == 1) {
      const uint8_t f = g.First(FieldMatch);
      if (q && f != kNone && f != pairA && f != pairB) {
        cand = f;
        state.patternLost = true;
      }
    } else {
      uint8_t a = g.First(FieldMatch), b = g.Last(FieldMatch);
      if (a == 0 && b == 4) {
        a = 4;
        b = 0;
      }
      if (q && a != kNone && b == Next(a) && a != pairA && b != pairB) {
        cand = b;
        found = true;
        state.patternLost = true;
      }
    }
  }
  bool decided = cand != kNone;
  // Step 10.
  if (!decided && stable && nCut == 0 && locked) {
    found = true;
    g.ClearMatch(0, 4);
    g.Set(pairA, FieldMatch);
    g.Set(pairB, FieldMatch);
    cand = pairB;
    decided = true;
  }
  if (!decided) {
    // Step 11.
    if ((nFirst > 1 || nSecond > 1 || nRepeat > 2) && nMatch > 0) {
      for (int p = 0; p < 5 && cand == kNone; ++p)
        if (g.Has(p, FieldMatch) && !g.Has(p, FirstOfPair) && !g.Has(p, SecondOfPair) &&
            !g.Has(p, RepeatEvidence))
          cand = static_cast<uint8_t>(p);
      for (int p = 0; p < 5 && cand == kNone; ++p)
        if (g.Has(p, FieldMatch) && !g.Has(p, RepeatEvidence)) cand = static_cast<uint8_t>(p);
      for (int p = 0; p < 5 && cand == kNone; ++p)
        if (g.Has(p, FieldMatch) && !g.Has(p, FirstOfPair) && !g.Has(p, SecondOfPair))
          cand = static_cast<uint8_t>(p);
    }
    // Step 12: zero mode.
    if (!options.disableZeroMode && cand == kNone && nCut == 0 && g.Count(RepeatEvidence) == 2) {
      const uint8_t a = g.First(RepeatEvidence), b = g.Last(RepeatEvidence);
      uint8_t z = kNone;
      if (a == 0 && b == 4) {
        cand = 0;
        z = 4;
      } else if (b == a + 1) {
        cand = b;
        z = a;
      }
      if (z != kNone) {
        g.ClearMatch(0, 4);
        g.Set(z, FieldMatch);
        found = true;
      }
    }
    // Step 13: fallback.
    if (cand == kNone) {
      if (nMatch == 1) {
        const uint8_t f = g.First(FieldMatch);
        // One match inside the known pair confirms it and drops its second: with the pair at 1 and
        // 2, a match at 1 drops 2.
        cand = (locked && (f == pairA || f == pairB)) ? pairB : f;
      } else if (nMatch == 2) {
        if (pairSecond != kNone && g.Has(pairSecond, FieldMatch) &&
            g.Has(Previous(pairSecond), FieldMatch)) {
          cand = pairSecond;
        } else if (pairFirst != kNone && g.Has(pairFirst, FieldMatch) &&
                   g.Has(Next(pairFirst), FieldMatch)) {
          cand = Next(pairFirst);
        } else {
          const uint8_t a = g.First(FieldMatch), b = g.Last(FieldMatch);
          cand = (a == 0 && b == 4) ? 0 : b;
        }
      } else if (nMatch > 2) {
        const uint8_t matchPrevious = g.First(MatchPrevious);
        if (pairSecond != kNone && g.Has(pairSecond, FieldMatch))
          cand = pairSecond;
        else if (matchPrevious != kNone && g.Has(matchPrevious, FieldMatch))
          cand = matchPrevious;
        else
          cand = g.First(FieldMatch);
      } else {
        cand = FallbackWithoutMatch(g, state, options, maxPos);
      }
      // The counts are those of the group's start: a match cleared since may leave no choice.
      if (cand == kNone) cand = maxPos;
    }
  }
  drop = cand;
  return FinishGroup(g, state, options, drop, found, nMatch, slots);
}
