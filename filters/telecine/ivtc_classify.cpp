/*
 * Turns the measurements of five neighbouring frames into a set of flag bits for the middle one.
 * ClassifyFrame first compares the frame's own total and comb with those of its weaves with either
 * neighbour, then reads field differences through Fields and looks for ones that are zero or stand
 * out as low. The end combines these verdicts into pair, pattern and match flags. Some verdicts
 * are narrowed or overturned on the way, so the order of the sections matters. Nothing is kept
 * between calls.
 */
#include "filters/telecine/ivtc_classify.h"

#include <algorithm>

namespace {

// Products with fractional factors are compared in double precision, exactly as written.
inline double D(uint64_t value) { return static_cast<double>(value); }

// True when x stands clearly below the other three: under 80% of the least, which must itself
// exceed 30000 so that nearly still pictures do not count. With a least of 40000, x must be under
// 32000; with 30000 even x = 0 fails.
inline bool Low(uint64_t x, uint64_t y1, uint64_t y2, uint64_t y3) {
  const uint64_t least = std::min({y1, y2, y3});
  return D(x) < 0.8 * D(least) && least > 30000;
}

// The bottom and top field differences between frames t and t + 1, with the two fields
// exchanged when the polarity is inverted.
class Fields {
 public:
  Fields(const ClassifyWindow& window, bool invert) : window_(window), invert_(invert) {}
  // t relative to frame a, from -3 to +2.
  uint64_t SB(int t) const { return Pick(t, !invert_); }
  uint64_t ST(int t) const { return Pick(t, invert_); }
  uint64_t SC(int t) const {
    return t < 0 ? window_.frames[t + 3]->prevCombPicture : window_.frames[t + 2]->comb;
  }

 private:
  uint64_t Pick(int t, bool bottom) const {
    // SB(t) is kept by frame t itself and, as its previous value, by frame t + 1.
    if (t < 0) {
      // Reading negative t from the following frame's copy lets five frames cover six differences:
      // t = -3 reads frames[0], where frames[t + 2] would be index -1.
      const FrameMeasures& m = *window_.frames[t + 3];
      return bottom ? m.prevBottom : m.prevTop;
    }
    const FrameMeasures& m = *window_.frames[t + 2];
    return bottom ? m.bottom : m.top;
  }
  const ClassifyWindow& window_;
  bool invert_;
};

}  // namespace

uint32_t ClassifyFrame(const ClassifyWindow& window, const ClassifyOptions& options) {
  const FrameMeasures& m = *window.frames[2];
  const FrameMeasures& before = *window.frames[1];
  const FrameMeasures& after = *window.frames[3];
  const uint64_t IT = m.ownTotal, IC = m.ownComb, NT = m.nextTotal, NC = m.nextComb;
  const uint64_t PT = m.prevTotal, PC = m.prevComb;

  // A. Totals and combs of the frame.
  const bool b1 = D(NT) < 1.3 * D(std::min(IT, PT)) && std::min(IT, PT) > 300000;
  const bool b2 = D(PT) < 1.3 * D(std::min(IT, NT)) && std::min(IT, NT) > 300000;
  uint64_t k = IT <= 300000 ? 4 : 2;
  if (options.blendAnime) k *= 2;
  bool nextClean = NT <= k * IT;
  bool previousClean = PT <= k * IT;
  const bool weaveWorse =
      IT < 300000 ? D(std::max(NT, PT)) < D(IT) * 0.9 : D(std::max(NT, PT)) < D(IT) * 0.85;
  bool cutAfter = D(NT) > 1.8 * D(IT) && NT > 10000000 && D(NT) > 1.8 * D(after.ownTotal);
  bool cutBefore = D(PT) > 1.8 * D(IT) && PT > 10000000;
  const double Y = (options.disableZeroMode ? 0.9 : 0.7) * D(IC);
  // Both weaves must comb clearly less than the frame itself: with IC = 10000 and zero mode
  // enabled, NC and PC must be under 7000.
  const bool combed = (D(std::max(NC, PC)) < Y && IC > 3000) || (PC == 0 && NC == 0 && IC > 1000);
  const bool pC = D(PC) < Y && IC > 3000;
  const bool nC = D(NC) < Y && IC > 3000;
  cutAfter = cutAfter && NC > 2 * IC && NC > 18000000 && NC > 2 * after.ownComb;
  cutBefore = cutBefore && PC > 2 * IC && PC > 18000000;
  const uint64_t icPc = std::min(IC, PC), icNc = std::min(IC, NC);
  const bool x1 = b1 && ((icPc > 15 * NC && icPc > 25000) || (NC == 0 && icPc > 20000));
  const bool x2 = b2 && ((icNc > 15 * PC && icNc > 25000) || (PC == 0 && icNc > 20000));
  const uint64_t k2 = IC <= 3000 ? 10 : 7;
  // With next to no combing of its own the frame gives no usable ratio (IC may be 0), so a comb
  // under a fixed bound makes the weave clean whatever the totals said. Above 1000, totals and
  // combs must agree.
  if (IC <= 1000) {
    if (PC < 45000) previousClean = true;
    if (NC < 45000) nextClean = true;
  } else {
    nextClean = nextClean && NC <= k2 * IC;
    previousClean = previousClean && PC <= k2 * IC;
    if (IC > 200000 && 2.8 * D(PC) < D(IC) && 2.8 * D(NC) < D(IC)) nextClean = previousClean = true;
  }
  const bool previousCombed = PC > 60000;
  const bool nextCombed = NC > 60000;
  bool keep = true;
  if (20 * PC < NC && IC < 6 * NC && IC > 45000 && !weaveWorse) keep = false;
  if (x2 && !weaveWorse && !combed) keep = false;
  // Frame a + 1 measures the same woven with frame a as on its own, the sign of a shared field.
  // Zero combs are refused, since equality says little there.
  const bool duplicateNext =
      after.ownTotal == after.prevTotal && after.ownComb != 0 && after.prevComb != 0;
  const bool visiblyCombed = IC > 60000 || m.histogram128 >= 50;

  const Fields f(window, options.invertPolarity);
  // B. From the frame before.
  bool zT1 = false, zT2 = false, dT1 = false, dT2 = false, duplicatePrevious = false;
  // Without earlier frames these tests stay false and cutBefore keeps the verdict of section A.
  if (window.withPrevious) {
    zT1 = f.ST(-1) == 0;
    zT2 = f.ST(-2) == 0;
    dT1 = Low(f.ST(-1), f.ST(-2), f.SB(-2), f.SB(-1));
    dT2 = Low(f.ST(-2), f.ST(-1), f.SB(-2), f.SB(-1));
    duplicatePrevious =
        before.ownTotal == before.nextTotal && before.ownComb != 0 && before.nextComb != 0;
    cutBefore = cutBefore && before.nextComb > 2 * before.ownComb && before.nextComb > 18000000 &&
                D(before.nextTotal) > 1.8 * D(before.ownTotal) && before.nextTotal > 10000000;
  }
  // C. From further back.
  bool peak = false, combMoved = false, c1 = false;
  if (window.withHistory) {
    // SB must peak at t = -1 and ST one step later, each over 1.4 times its neighbours in time.
    peak = D(f.SB(-1)) > 1.4 * D(f.SB(-2)) && D(f.SB(-1)) > 1.4 * D(f.SB(0)) &&
           D(f.ST(0)) > 1.4 * D(f.ST(-1)) && D(f.ST(0)) > 1.4 * D(f.ST(1));
    combMoved = D(std::max(f.SC(-2), f.SC(1))) < 0.8 * D(std::min(f.SC(0), f.SC(-1)));
    c1 = Low(f.ST(-2), f.SB(-3), f.SB(-2), f.ST(-3));
  }
  // D. Always.
  const bool A1 = Low(f.ST(-1), f.SB(0), f.ST(0), f.SB(-1));
  const bool D1 = Low(f.SB(0), f.ST(-1), f.ST(0), f.SB(-1));
  const uint64_t maxBefore = std::max(f.SB(-1), f.ST(-1)), minBefore = std::min(f.SB(-1), f.ST(-1));
  const uint64_t maxNow = std::max(f.SB(0), f.ST(0)), minNow = std::min(f.SB(0), f.ST(0));
  // When motion begins here, the quiet step before it can look like a repeated field, so the flags
  // below discount it. A maxBefore of 30000 against a minNow of 80000 qualifies, being under
  // 48000.
  const bool motionStart = D(maxBefore) < 0.6 * D(minNow) && maxBefore < 65000 && minNow > 65000;
  const bool motionStop = D(maxNow) < 0.6 * D(minBefore) && maxNow < 65000 && minBefore > 65000;
  const bool zB0 = f.SB(0) == 0, zB1 = f.SB(1) == 0;
  const bool R1 = Low(f.SB(0), f.SB(1), f.ST(0), f.ST(1));
  const bool A2 = Low(f.SB(1), f.SB(0), f.ST(0), f.ST(1));
  const bool R2 = Low(f.SB(1), f.SB(2), f.ST(1), f.ST(2));

  // E. The flags.
  const bool patternEvidence = (A1 && dT1 && (R2 || A2) && !motionStart && !cutAfter) ||
                               (D1 && R1 && (dT2 || c1) && !motionStop && !cutBefore);
  const bool firstOfPair =
      duplicatePrevious || zT1 || (zB1 && !cutAfter) || (A1 && dT1 && (R2 || A2));
  const bool secondOfPair =
      duplicateNext || zB0 || (zT2 && !cutBefore) || (D1 && R1 && (dT2 || c1));
  const bool repeatEvidence =
      duplicatePrevious || duplicateNext || zT1 || zB0 || (zB1 && !cutAfter) || (zT2 && !cutBefore);
  const bool trigger = combed || duplicatePrevious || duplicateNext || (zT1 && !motionStart) ||
                       (zB0 && !motionStop) || (zT2 && !motionStop && !cutBefore) ||
                       (zB1 && !motionStart && !cutAfter) || patternEvidence || (nC && cutBefore) ||
                       (pC && cutAfter) || x1 || x2;
  // Must come before fieldMatch, which asks whether the weave that keep selects is clean.
  if (trigger && pC && cutAfter) keep = false;
  const bool fieldMatch = trigger && (keep ? nextClean : previousClean);

  uint32_t flags = 0;
  auto set = [&flags](bool on, FrameFlag flag) {
    if (on) flags |= flag;
  };
  set(weaveWorse, WeaveWorse);
  set(combed, Combed);
  set(peak, Peak);
  set(combMoved, CombMoved);
  set(visiblyCombed, VisiblyCombed);
  set(!keep, MatchPrevious);
  set(firstOfPair, FirstOfPair);
  set(secondOfPair, SecondOfPair);
  set(cutBefore, CutBefore);
  set(cutAfter, CutAfter);
  set(fieldMatch, FieldMatch);
  set(repeatEvidence, RepeatEvidence);
  set(patternEvidence, PatternEvidence);
  set(nextClean, NextWeaveClean);
  set(previousClean, PreviousWeaveClean);
  set(nextCombed, NextWeaveCombed);
  set(previousCombed, PreviousWeaveCombed);
  return flags;
}
