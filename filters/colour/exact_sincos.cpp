#include "filters/colour/exact_sincos.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;

// Taylor series on |x| <= pi/4, where 12 terms leave an error far below one unit in the last
// place of the result.
double SineSeries(double x) {
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n < 12; ++n) {
    term *= -x2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double CosineSeries(double x) {
  const double x2 = x * x;
  double term = 1, sum = 1;
  for (int n = 1; n < 12; ++n) {
    term *= -x2 / ((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

}  // namespace

SineCosine ExactSineCosine(double radians) {
  // fmod is exact in IEEE arithmetic; the rest is plain arithmetic.
  double x = std::fmod(radians, kTwoPi);
  if (x < 0) x += kTwoPi;
  // Quarter turns: x = quadrant * pi/2 + r with |r| <= pi/4.
  int quadrant = static_cast<int>(std::floor((x + kQuarterPi) / kHalfPi));
  const double r = x - quadrant * kHalfPi;
  const double s = SineSeries(r), c = CosineSeries(r);
  switch (quadrant & 3) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}
