#include "filters/framerate/fraction_reduce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct Case {
  uint64_t a, b;
  uint32_t numerator, denominator;
};

class FractionReduceCases : public ::testing::TestWithParam<Case> {};

TEST_P(FractionReduceCases, GivesTheExpectedFraction) {
  const Case c = GetParam();
  const Fraction f = FractionReduce(c.a, c.b);
  EXPECT_EQ(f.numerator, c.numerator);
  EXPECT_EQ(f.denominator, c.denominator);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FractionReduceCases,
    ::testing::Values(
        Case{5, 0, 0, 0}, Case{0, 7, 0, 1}, Case{50, 2, 25, 1},
        Case{30000ull * 4, 1001ull * 5, 24000, 1001}, Case{25ull * 4, 1ull * 5, 20, 1},
        // Too large to express: saturates.
        Case{1ull << 40, 1, 4294967295u, 1},
        // Exact ratio whose terms fit after reduction.
        Case{(1ull << 33) * 3, (1ull << 33) * 7, 3, 7},
        // Large ratios ending on a semiconvergent or a convergent.
        Case{3141592653589793238ull, 1000000000000000000ull, 3618458675u, 1151791169u},
        Case{8742514861359412280ull, 1820801989368220983ull, 3944491661u, 821518565u},
        Case{445363681616962640ull, 3787459155863482163ull, 313145730u, 2663052043u},
        Case{868196408185819179ull, 2687635328174246392ull, 463773893u, 1435683317u},
        Case{8390539026135319669ull, 990120612517596917ull, 2261366949u, 266851274u},
        // Worked out with exact big-integer arithmetic, one row per way the expansion ends:
        // the saturation boundary (B x (2^32 - 1) itself is exact, one more saturates),
        Case{3ull * 4294967295u, 3, 4294967295u, 1},
        Case{3ull * 4294967295u + 1, 3, 4294967295u, 1},
        Case{18446744073709551615ull, 4294967296ull, 4294967295u, 1},
        Case{18446744073709551615ull, 18446744073709551614ull, 1, 1},
        // a semiconvergent bounded by the numerator, by the denominator, by both,
        Case{9260804146ull, 62, 3883563029u, 26},
        Case{203309622342ull, 39998536069476ull, 20384075u, 4010302856u},
        Case{3620536819889992376ull, 4155561520772834073ull, 3695585338u, 4241700331u},
        // and the tie 2t = a, kept at the convergent or moved to the semiconvergent.
        Case{2ull * 4294967295u - 1, 2, 4294967294u, 1},
        Case{2106081007597ull, 235053, 259840756u, 29},
        Case{13991873436950ull, 44041942763957ull, 321071355u, 1010629942u},
        Case{6133995464ull, 2664654637ull, 3226380589u, 1401564453u},
        Case{402111240693904714ull, 5524805788080849841ull, 300668507u, 4131033753u},
        Case{17479309776365901899ull, 14445923975541790498ull, 3807637121u, 3146854028u}));

TEST(FractionReduce, ApproximationIsCloseWhenTermsOverflow) {
  // A ratio of two large coprime numbers: the result must fit and be within 1/d^2 of A/B.
  const uint64_t a = 18446744073709551557ull, b = 18446744073709551533ull;
  const Fraction f = FractionReduce(a, b);
  ASSERT_NE(f.denominator, 0u);
  const long double exact = static_cast<long double>(a) / static_cast<long double>(b);
  const long double got = static_cast<long double>(f.numerator) / f.denominator;
  EXPECT_LT(std::abs(exact - got),
            1.0L / (static_cast<long double>(f.denominator) * f.denominator));
}

}  // namespace
