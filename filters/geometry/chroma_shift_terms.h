// Chroma Shift's colour tables as integer arithmetic for the vector routines, which cannot look
// tables up: entry i of a table is sign × (q·i + c + ⌊(i + h)·m / 65536⌋). The constants were
// found by search and reproduce every entry of the double-precision tables exactly (checked
// entry by entry in the tests).
#pragma once

#include <cstdint>

struct ChromaShiftTerm {
  int16_t sign, q, c;
  uint16_t h, m;

  constexpr int32_t At(int32_t i) const {
    return sign * (q * i + c + static_cast<int32_t>((static_cast<uint32_t>(i + h) * m) >> 16));
  }
};

struct ChromaShiftTerms {
  ChromaShiftTerm yFromR, yFromG, yFromB;
  ChromaShiftTerm cbFromR, cbFromG, cbFromB;
  ChromaShiftTerm crFromR, crFromG, crFromB;
  ChromaShiftTerm rgbFromY, rFromCr, gFromCr, gFromCb, bFromCb;
};

inline constexpr ChromaShiftTerms kChromaShiftTerms = {
    .yFromR = {1, 8, 351, 818, 14223},
    .yFromG = {1, 16, -515, 3903, 8656},
    .yFromB = {1, 3, -120, 907, 8708},
    .cbFromR = {-1, 4, -5917, 2439, 48514},
    .cbFromG = {-1, 9, -103, 338, 20069},
    .cbFromB = {1, 14, -79, 1709, 3049},
    .crFromR = {1, 14, 4022, 1825, 3250},
    .crFromG = {-1, 11, -12335, 16131, 50116},
    .crFromB = {-1, 2, -235, 827, 18663},
    .rgbFromY = {1, 37, -906, 1317, 16249},
    .rFromCr = {1, 51, -6918, 5338, 4682},
    .gFromCr = {-1, 26, -3355, 1595, 1046},
    .gFromCb = {-1, 12, -2008, 795, 33549},
    .bFromCb = {1, 64, -8582, 550, 37746},
};
