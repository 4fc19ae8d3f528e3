/*
 * Runs Euclid's algorithm on a and b, building convergents that end in the reduced fraction when
 * its terms fit in 32 bits. If the next convergent would not fit, it chooses between the last one
 * and a shortened step.
 */
#include "filters/framerate/fraction_reduce.h"

namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFu;

// x * y <= limit, without overflowing.
bool ProductFits(uint64_t x, uint64_t y, uint64_t limit) { return x == 0 || y <= limit / x; }

struct Wide {
  uint64_t high, low;
};

Wide MultiplyWide(uint64_t x, uint64_t y) {
  const uint64_t xl = x & kMax32, xh = x >> 32, yl = y & kMax32, yh = y >> 32;
  const uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl, hh = xh * yh;
  // Three terms below 2^32 cannot overflow 64 bits; the sum's upper half carries into the high
  // word.
  const uint64_t middle = (ll >> 32) + (lh & kMax32) + (hl & kMax32);
  return Wide{hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & kMax32)};
}

bool LessOrEqual(Wide x, Wide y) { return x.high < y.high || (x.high == y.high && x.low <= y.low); }

}  // namespace

Fraction FractionReduce(uint64_t a, uint64_t b) {
  if (b == 0) return {0, 0};
  if (a == 0) return {0, 1};
  // A quotient above 2^32 - 1 saturates, so n below starts within 32 bits.
  if (b <= kMax32 && ProductFits(b, kMax32, a - 1)) return {0xFFFFFFFFu, 1};

  // Convergents of the continued fraction of a/b; all terms stay below 2^32.
  uint64_t p = 1, q = 0, n = a / b, d = 1, s = b, r = a % b;
  while (r != 0) {
    const uint64_t partial = s / r, nextRemainder = s % r;
    const bool numeratorFits = ProductFits(partial, n, kMax32 - p);
    const bool denominatorFits = ProductFits(partial, d, kMax32 - q);
    if (numeratorFits && denominatorFits) {
      // For 60/24, n/d = 2/1 and partial = 2 give 5/2, and the zero remainder ends the loop.
      const uint64_t u = partial * n + p, w = partial * d + q;
      p = n;
      q = d;
      n = u;
      d = w;
      s = r;
      r = nextRemainder;
      continue;
    }
    // The next convergent no longer fits: take the best semiconvergent, or stay at n/d.
    uint64_t t = partial;
    // n is nonzero here, since a zero n makes the product fit.
    if (!numeratorFits) t = (kMax32 - p) / n;
    if (!denominatorFits && (kMax32 - q) / d < t) t = (kMax32 - q) / d;
    const uint64_t rest = partial - t;  // 2t < a  <=>  t < a - t
    if (t < rest || (t == rest && LessOrEqual(MultiplyWide(r, q), MultiplyWide(d, nextRemainder))))
      return {static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
    return {static_cast<uint32_t>(t * n + p), static_cast<uint32_t>(t * d + q)};
  }
  return {static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
}
