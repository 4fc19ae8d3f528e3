// Best approximation of A/B by a fraction whose terms each fit in 32 bits.
#pragma once

#include <cstdint>

struct Fraction {
  uint32_t numerator;
  uint32_t denominator;
};

Fraction FractionReduce(uint64_t a, uint64_t b);
