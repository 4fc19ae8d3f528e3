// Chroma Shift's colour tables as integer arithmetic for the vector routines, which cannot look
// tables up: entry i of a table is sign × (c + (i << p) + ⌊((i << s) + h)·m / 65536⌋), the
// middle part only where p ≥ 0. One 16-bit high multiply a term; the terms of one input share
// their shift s. The constants were found by search and reproduce every entry of the
// double-precision tables exactly (checked entry by entry in the tests).
#pragma once

#include <cstdint>

struct ChromaShiftTerm {
  int16_t sign, c;
  int8_t p, s;
  uint16_t h, m;

  constexpr int32_t At(int32_t i) const {
    const int32_t linear = p >= 0 ? i << p : 0;
    const auto x = static_cast<uint32_t>((i << s) + h);
    return sign * (c + linear + static_cast<int32_t>((x * m) >> 16));
  }
};

struct ChromaShiftTerms {
  ChromaShiftTerm yFromR, yFromG, yFromB;
  ChromaShiftTerm cbFromR, cbFromG, cbFromB;
  ChromaShiftTerm crFromR, crFromG, crFromB;
  ChromaShiftTerm rgbFromY, rFromCr, gFromCr, gFromCb, bFromCb;
};

// B, G and R enter shifted by 3; Y by 6, Cr by 5 and Cb by 3.
inline constexpr ChromaShiftTerms kChromaShiftTerms = {
    .yFromR = {1, 526, 3, 3, 93, 1778},
    .yFromG = {1, -20, 4, 3, 1240, 1083},
    .yFromB = {1, -5, -1, 3, 14, 25667},
    .cbFromR = {-1, -4390, -1, 3, 470, 38833},
    .cbFromG = {-1, -72, 3, 3, 444, 10701},
    .cbFromB = {1, -63, 3, 3, 84, 49534},
    .crFromR = {1, 4083, 3, 3, 39, 49559},
    .crFromG = {-1, -240, 3, 3, 511, 30842},
    .crFromB = {-1, -158, -1, 3, 555, 18717},
    .rgbFromY = {1, -640, -1, 6, 104, 38142},
    .rFromCr = {1, -23625, 5, 5, 28672, 39059},
    .gFromCr = {-1, -26640, -1, 5, 28672, 53281},
    .gFromCb = {-1, -19434, 3, 3, 31619, 36962},
    .bFromCb = {1, -10542, 6, 3, 31619, 4719},
};
