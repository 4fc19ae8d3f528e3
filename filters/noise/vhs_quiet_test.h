// What the three VHS filters share: the quiet test of one component, the whole-pixel test,
// and the rules of the centred five-frame window with their weighted sums.
#pragma once

#include <cstdint>

// A component with centre value c is quiet against the comparison values x1 and x2 when both
// differences and their sum stay within the levels (all bounds included). Any sample scale.
constexpr bool IsQuiet(int32_t c, int32_t x1, int32_t x2, int32_t level1, int32_t level2) {
  const int32_t d1 = c - x1, d2 = c - x2;
  const int32_t sum = d1 + d2;
  return (d1 < 0 ? -d1 : d1) <= level1 && (d2 < 0 ? -d2 : d2) <= level1 &&
         (sum < 0 ? -sum : sum) <= level2;
}

// The levels and the weight K of the fourth term of the weighted mean.
struct VhsLevels {
  int32_t level1;
  int32_t level2;
};

// All N components of a position quiet against their own x1 and x2.
template <int N, typename Sample>
constexpr bool AllQuiet(const Sample (&c)[N], const Sample (&x1)[N], const Sample (&x2)[N],
                        VhsLevels levels) {
  for (int i = 0; i < N; ++i)
    if (!IsQuiet(c[i], x1[i], x2[i], levels.level1, levels.level2)) return false;
  return true;
}

// The rules of the centred window, in the order they are tried; the first whose pair is quiet
// gives the new value.
enum class VhsRule : uint8_t {
  Past,       // pair (P1, P2), fourth term the running value
  Future,     // pair (F1, F2), fourth term ⌊(F1 + F2) / 2⌋
  BothSides,  // pair (P1, F1), fourth term ⌊(P1 + F1) / 2⌋
  None,       // the centre value is kept
};

// The five values of one component at one position, oldest first, and its running value.
struct VhsWindow {
  int32_t p2, p1, c, f1, f2, z;
};

// Floor of a halved sum (also for negative sums).
constexpr int32_t HalfFloor(int32_t sum) { return sum >> 1; }

// C + X1 + X2 + K · (fourth term) of a rule that applies.
constexpr int32_t VhsRuleSum(VhsRule rule, const VhsWindow& w, int32_t weight) {
  switch (rule) {
    case VhsRule::Past:
      return w.c + w.p1 + w.p2 + weight * w.z;
    case VhsRule::Future:
      return w.c + w.f1 + w.f2 + weight * HalfFloor(w.f1 + w.f2);
    case VhsRule::BothSides:
      return w.c + w.p1 + w.f1 + weight * HalfFloor(w.p1 + w.f1);
    default:
      return w.c;
  }
}

// Which rules a call may use: all three once both past frames exist.
struct VhsRuleSet {
  bool past, future, bothSides;
};

// The first rule of the set whose pair is quiet in all N components.
template <int N>
constexpr VhsRule ChooseVhsRule(const VhsWindow (&w)[N], VhsLevels levels, VhsRuleSet rules) {
  auto quiet = [&](auto x1, auto x2) {
    for (int i = 0; i < N; ++i)
      if (!IsQuiet(w[i].c, x1(w[i]), x2(w[i]), levels.level1, levels.level2)) return false;
    return true;
  };
  constexpr auto p1 = [](const VhsWindow& v) { return v.p1; };
  constexpr auto p2 = [](const VhsWindow& v) { return v.p2; };
  constexpr auto f1 = [](const VhsWindow& v) { return v.f1; };
  constexpr auto f2 = [](const VhsWindow& v) { return v.f2; };
  if (rules.past && quiet(p1, p2)) return VhsRule::Past;
  if (rules.future && quiet(f1, f2)) return VhsRule::Future;
  if (rules.bothSides && quiet(p1, f1)) return VhsRule::BothSides;
  return VhsRule::None;
}

// The weight K of a filter mode; a mode outside 1 to 3 (only a script gives one) is taken as
// the nearest of them.
constexpr int32_t VhsWeight(int mode) { return mode <= 1 ? 1 : mode == 2 ? 4 : 8; }
