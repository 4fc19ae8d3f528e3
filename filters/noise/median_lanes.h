// One sample as the "lanes" of the median programs.
#pragma once

#include <algorithm>
#include <cstdint>

struct ScalarLanes {
  using Value = uint8_t;
  static Value Min(Value a, Value b) { return std::min(a, b); }
  static Value Max(Value a, Value b) { return std::max(a, b); }
};
