// The pieces the VHS filters share: the quiet test's bounds, the rule order of the centred
// window, and the rounded division table.
#include <gtest/gtest.h>

#include "filters/noise/division_table.h"
#include "filters/noise/vhs_kernels.h"
#include "filters/noise/vhs_quiet_test.h"

namespace {

TEST(VhsQuietTest, BoundsIncludeEquality) {
  struct Case {
    int c, x1, x2, level1, level2;
    bool quiet;
  };
  const Case cases[] = {
      {100, 100, 100, 0, 0, true},   {100, 88, 100, 12, 16, true},    // |C − X1| = L1
      {100, 87, 100, 12, 16, false}, {100, 112, 88, 12, 0, true},     // differences cancel
      {100, 92, 92, 12, 16, true},   {100, 91, 92, 12, 16, false},    // sum 17 > L2
      {100, 108, 108, 12, 16, true}, {100, 109, 108, 12, 16, false},  // negative sum
      {0, 255, 255, 255, 510, true}, {4080, 0, 4080, 4080, 4079, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsQuiet(c.c, c.x1, c.x2, c.level1, c.level2), c.quiet)
        << c.c << " " << c.x1 << " " << c.x2 << " " << c.level1 << " " << c.level2;
}

TEST(VhsQuietTest, RulesAreTriedPastFutureBothSides) {
  const VhsLevels levels{4, 6};
  struct Case {
    VhsWindow w;
    VhsRuleSet rules;
    VhsRule rule;
    int32_t sum;  // with weight 4
  };
  const Case cases[] = {
      {{50, 50, 50, 50, 50, 50}, {true, true, true}, VhsRule::Past, 350},
      {{90, 50, 50, 51, 52, 10}, {true, true, true}, VhsRule::Future, 50 + 51 + 52 + 4 * 51},
      {{90, 50, 50, 51, 52, 10}, {false, false, true}, VhsRule::BothSides, 50 + 50 + 51 + 4 * 50},
      {{50, 51, 52, 80, 90, 10}, {true, true, true}, VhsRule::Past, 52 + 51 + 50 + 40},
      {{50, 51, 52, 80, 90, 10}, {false, true, true}, VhsRule::None, 52},
      {{10, 90, 50, 10, 90, 50}, {true, true, true}, VhsRule::None, 50},
      {{0, -5, -4, -2, -9, 0}, {false, true, true}, VhsRule::BothSides, -4 - 5 - 2 + 4 * -4},
  };
  for (const Case& c : cases) {
    const VhsWindow one[1] = {c.w};
    const VhsRule rule = ChooseVhsRule(one, levels, c.rules);
    EXPECT_EQ(rule, c.rule) << c.w.c;
    EXPECT_EQ(VhsRuleSum(rule, c.w, 4), c.sum) << c.w.c;
  }
  // A rule applies only when every component is quiet with its pair.
  const VhsWindow two[2] = {{50, 50, 50, 50, 50, 50}, {50, 90, 50, 50, 50, 50}};
  EXPECT_EQ(ChooseVhsRule(two, levels, {true, true, true}), VhsRule::Future);
}

TEST(DivisionTable, RoundsHalvesUpAndSaturates) {
  struct Case {
    int mode;
    int32_t sum;
    int expected;
  };
  const Case cases[] = {
      {1, 0, 0},      {1, 1, 0}, {1, 2, 1},   {1, 1020, 255}, {1, 1021, 255},
      {1, 2805, 255}, {2, 3, 0}, {2, 4, 1},   {2, 1785, 255}, {2, 1782, 255},
      {2, 1781, 254}, {3, 5, 0}, {3, 6, 1},   {3, 2805, 255}, {3, 2799, 254},
      {0, 2, 1},      {7, 6, 1}, {255, 5, 0},  // modes from a script: the nearest one
  };
  for (const Case& c : cases) {
    ByteDivisionTable table;
    table.Build(VhsWeight(c.mode) + 3);
    EXPECT_EQ(table[c.sum], c.expected) << "mode " << c.mode << " sum " << c.sum;
  }
  // Signed sums round the same way (floor of the quotient plus a half).
  EXPECT_EQ(RoundedQuotient(-2, 4), 0);
  EXPECT_EQ(RoundedQuotient(-3, 4), -1);
  EXPECT_EQ(RoundedQuotient(-6, 4), -1);
  EXPECT_EQ(RoundedQuotient(-7, 11), -1);
  EXPECT_EQ(RoundedQuotient(-5, 11), 0);
  int16_t signedTable[21];
  FillDivisionTable(signedTable, -10, 10, 4, 2);
  EXPECT_EQ(signedTable[0], -2);  // −10 is beyond −2 · 4
  EXPECT_EQ(signedTable[4], -1);  // ⌊−6 / 4 + 1/2⌋
  EXPECT_EQ(signedTable[20], 2);
}

// The vector routines divide by multiplying; every sum the rules can form gives the table's value.
TEST(DivisionTable, TheMultiplierGivesTheTableForEverySum) {
  for (int mode : {1, 2, 3}) {
    const int32_t divisor = VhsWeight(mode) + 3;
    ByteDivisionTable table;
    table.Build(divisor);
    const int32_t multiplier = VhsQuotientMultiplier(divisor);
    for (int32_t sum = 0; sum <= 255 * divisor; ++sum)
      ASSERT_EQ(((2 * sum + divisor) * multiplier) >> 16, table[sum]) << mode << " " << sum;
  }
}

}  // namespace
