// The soak's pseudo-random numbers: one stream per (seed, case index), so a case is the same
// every time it is run, whatever ran before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace tovra::soak {

class Random {
 public:
  Random(uint64_t seed, uint64_t stream) : state_(seed * 0x9E3779B97F4A7C15ull ^ (stream + 1)) {
    for (int i = 0; i < 4; ++i) Next();
  }

  // splitmix64: tiny, fast, and good enough to pick test cases.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  int64_t Between(int64_t low, int64_t high) {
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    return low + static_cast<int64_t>(span == 0 ? Next() : Next() % span);
  }
  bool Chance(int percent) { return Between(0, 99) < percent; }
  template <class T>
  T Pick(std::initializer_list<T> values) {
    return *std::next(values.begin(), Between(0, static_cast<int64_t>(values.size()) - 1));
  }
  template <class Container>
  const auto& PickFrom(const Container& values) {
    return values[static_cast<size_t>(Between(0, static_cast<int64_t>(std::size(values)) - 1))];
  }

 private:
  uint64_t state_;
};

}  // namespace tovra::soak
