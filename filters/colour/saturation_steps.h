// How the vector routines evaluate a step without its clamps (both instruction sets).
#pragma once

#include <cstdint>

#include "filters/colour/saturation_tables.h"

// Ordinary settings need no clamp before the division: an offset lifted by whole hundreds to be
// non-negative keeps every product plus offset within 0..43000, where (v * 5243) >> 19 is
// v / 100; the lift comes off with a saturating subtraction, and the pack and byte min and max
// give the bounds.
inline int32_t LiftOf(const LinearByteMap& map) {
  return map.offset >= 0 ? 0 : (-map.offset + 99) / 100;
}
inline bool FitsUnclamped(const LinearByteMap& map) {
  return map.factor * 255 + map.offset + 100 * LiftOf(map) <= 43000;
}
