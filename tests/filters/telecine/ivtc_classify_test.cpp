// IVTC's frame classification on hand-made measurements: a quiet window in which no test fires,
// changed one measurement at a time at the thresholds that matter.
#include "filters/telecine/ivtc_classify.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

namespace {

// Five neighbouring frames' records with frame a in the middle. The constructor gives all of them
// the same neutral values, so a test only writes the measurements it is about.
struct Window {
  FrameMeasures frames[5];  // a - 2 ... a + 2
  Window() {
    for (FrameMeasures& m : frames) {
      m.ownTotal = 1000000;  // unequal to its weaves with neighbours: no duplicate
      m.nextTotal = m.prevTotal = 1100000;
      m.ownComb = m.nextComb = m.prevComb = 500000;
      m.bottom = m.top = m.comb = m.prevBottom = m.prevTop = m.prevCombPicture = 100000;
    }
  }
  // Takes the offset from frame a, which must lie in -2 to 2; offset 0 is the frame being
  // classified.
  FrameMeasures& at(int t) { return frames[t + 2]; }
  // The defaults stand for a filter well into its run. Passing false for history gives the state
  // before the fifth call, in which a peak is not reported.
  uint32_t Classify(ClassifyOptions options = {}, bool previous = true, bool history = true) {
    return ClassifyFrame(
        {{&frames[0], &frames[1], &frames[2], &frames[3], &frames[4]}, previous, history}, options);
  }
};

// Field differences SB(t), ST(t) between frames t and t + 1 set in both records that keep them.
void SetBottom(Window& w, int t, uint64_t value) {
  // The difference between t and t + 1 is stored twice, as frame t's own value and as frame t +
  // 1's previous value, and both must agree. At the window's edges only one record exists: t = -3
  // writes just the previous value of frame -2, t = 2 just the own value of frame 2.
  if (t >= -2) w.at(t).bottom = value;
  if (t + 1 <= 2) w.at(t + 1).prevBottom = value;
}
void SetTop(Window& w, int t, uint64_t value) {
  if (t >= -2) w.at(t).top = value;
  if (t + 1 <= 2) w.at(t + 1).prevTop = value;
}

TEST(IvtcClassify, QuietWindowRaisesNoEvidence) {
  // Only the flags in the mask are required to be clear; other bits, such as NextWeaveClean, are
  // left open.
  Window w;
  EXPECT_EQ(w.Classify() & (Combed | FieldMatch | FirstOfPair | SecondOfPair | RepeatEvidence |
                            PatternEvidence | CutBefore | CutAfter | Peak | CombMoved),
            0u);
}

TEST(IvtcClassify, ThresholdsThatMatter) {
  struct Case {
    const char* label;
    std::function<void(Window&)> change;
    ClassifyOptions options;
    bool withHistory;
    uint32_t flag;
    bool expected;
  };
  auto own = [](uint64_t total, uint64_t comb, uint64_t next, uint64_t nextComb, uint64_t prev,
                uint64_t prevComb) {
    // The numbers are captured by value because the returned function runs after own has returned.
    return [=](Window& w) {
      FrameMeasures& m = w.at(0);
      m.ownTotal = total, m.ownComb = comb, m.nextTotal = next, m.nextComb = nextComb;
      m.prevTotal = prev, m.prevComb = prevComb;
    };
  };
  auto peak = [](Window& w) {
    // The difference before frame a in the bottom field and the one after it in the top field rise
    // to five times the quiet 100000.
    SetBottom(w, -1, 500000);
    SetTop(w, 0, 500000);
  };
  const ClassifyOptions anime{false, true, false};
  // The pairs sit on both sides of a limit. With IT 300000 the next weave may reach 4 * 300000 =
  // 1200000, which it just does. With 300001 the factor falls to 2, so 600002 is exceeded. Blend
  // anime doubles that to 4 * 300001 = 1200004, again met exactly, so the limits are inclusive.
  const Case cases[] = {
      {"IC 1001 between comb-free weaves combs",
       own(1000000, 1001, 1000000, 0, 1000000, 0),
       {},
       true,
       Combed,
       true},
      {"IC 1000 does not", own(1000000, 1000, 1000000, 0, 1000000, 0), {}, true, Combed, false},
      {"IT 300000 weaves cleanly up to 4 IT",
       own(300000, 500000, 1200000, 500000, 0, 0),
       {},
       true,
       NextWeaveClean,
       true},
      {"IT 300001 only up to 2 IT",
       own(300001, 500000, 1200000, 500000, 0, 0),
       {},
       true,
       NextWeaveClean,
       false},
      {"blend anime doubles it", own(300001, 500000, 1200004, 500000, 0, 0), anime, true,
       NextWeaveClean, true},
      {"a bottom field equal to the next frame's repeats",
       [](Window& w) { SetBottom(w, 0, 0); },
       {},
       true,
       SecondOfPair | RepeatEvidence,
       true},
      {"a top field equal to the previous frame's repeats",
       [](Window& w) { SetTop(w, -1, 0); },
       {},
       true,
       FirstOfPair | RepeatEvidence,
       true},
      {"peak", peak, {}, true, Peak, true},
      {"no peak before the fifth call", peak, {}, false, Peak, false},
  };
  for (const Case& c : cases) {
    Window w;
    c.change(w);
    const uint32_t flags = w.Classify(c.options, true, c.withHistory);
    // A case may name two flags. When expected, both must be set; the check below covers the other
    // side, since a single set bit would also make this comparison false.
    EXPECT_EQ((flags & c.flag) == c.flag, c.expected) << c.label;
    if (!c.expected) {
      EXPECT_EQ(flags & c.flag, 0u) << c.label;
    }
  }
}

TEST(IvtcClassify, LowNeedsNeighboursAbove30000) {
  // The second-of-pair pattern test: SB(a) well below the three field differences around it.
  for (const auto& [neighbours, expected] : {std::pair{30000u, false}, std::pair{30001u, true}}) {
    Window w;
    // Starts at -3 so that the previous values of the window's first frame are set as well.
    for (int t = -3; t <= 2; ++t) {
      SetBottom(w, t, neighbours);
      SetTop(w, t, neighbours);
    }
    // These two must follow the loop, which would otherwise overwrite them with the neighbour
    // value.
    SetBottom(w, 0, 1);
    SetTop(w, -2, 0);  // the partner two frames back repeats
    w.at(0).ownComb = 500000;
    // D1 and R1 then hold exactly when the neighbours exceed 30000.
    const uint32_t flags = w.Classify();
    EXPECT_EQ((flags & PatternEvidence) != 0, expected) << neighbours;
  }
}

TEST(IvtcClassify, InvertedPolarityEqualsExchangedFields) {
  // The fixed seed makes every run draw the same 300 windows, so a failing trial number can be
  // repeated.
  std::mt19937 random(14);
  std::uniform_int_distribution<uint64_t> small(0, 4);
  for (int trial = 0; trial < 300; ++trial) {
    Window w;
    for (FrameMeasures& m : w.frames) {
      // Many zeros and near-equal values, so that the pattern tests fire often.
      for (uint64_t* v :
           {&m.bottom, &m.top, &m.comb, &m.prevBottom, &m.prevTop, &m.prevCombPicture})
        *v = small(random) * 40000;
      // Totals are multiples of 200000 up to 800000, the combs below multiples of 20000 up to
      // 80000, so ties and zeros are common. Each record is filled on its own; neighbouring
      // records need not agree as they do after SetBottom.
      for (uint64_t* v : {&m.ownTotal, &m.nextTotal, &m.prevTotal}) *v = small(random) * 200000;
      for (uint64_t* v : {&m.ownComb, &m.nextComb, &m.prevComb}) *v = small(random) * 20000;
    }
    // Copied after the filling, so the two windows differ only in the exchanged fields. The
    // previous values have to be swapped along with the own ones, or a frame's two sides would
    // follow different polarities.
    Window exchanged = w;
    for (FrameMeasures& m : exchanged.frames) {
      std::swap(m.bottom, m.top);
      std::swap(m.prevBottom, m.prevTop);
    }
    const ClassifyOptions inverted{true, false, false};
    // Compares the complete flag words, not a mask, so a polarity slip in any single test shows.
    EXPECT_EQ(w.Classify(inverted), exchanged.Classify()) << trial;
  }
}

}  // namespace
