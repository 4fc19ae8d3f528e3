// The Median row routines: every small-radius routine (the vector ones finish their rows with
// the one-sample min/max programs) against the running histogram, on windows of random rows of
// widths 1 to 67 placed at odd offsets; outputs, the bytes around them, and the inputs.
#include "filters/noise/median_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMaxWidth = 67;
constexpr int32_t kMargin = 32;
constexpr uint8_t kGuard = 0xC3;

// A window of 5 source rows, an output row and scratch, each `offset` bytes off the 16-byte
// grid, with margins that must not change.
struct Window {
  Window(std::mt19937& random, int32_t width, int32_t offset, bool fewLevels)
      : width(width), pitch(kMaxWidth + 2 * kMargin + 16 + 3) {
    source.resize(static_cast<size_t>(pitch) * 5 + 64);
    for (auto& byte : source)
      byte = fewLevels ? static_cast<uint8_t>(60 + (random() % 3) * 70)
                       : static_cast<uint8_t>(random());
    out.assign(kMaxWidth + 2 * kMargin + 16, kGuard);
    scratch.assign(5 * kMaxWidth + 64, 0);
    top = Aligned(source.data() + kMargin) + offset;
    outStart = Aligned(out.data() + kMargin) + (offset * 3) % 16;
  }
  static uint8_t* Aligned(uint8_t* p) {
    return p + (16 - reinterpret_cast<uintptr_t>(p) % 16) % 16;
  }
  MedianRow Row(int32_t radius, uint8_t threshold, bool test) {
    return {top, pitch, outStart, width, radius, threshold, test, scratch.data()};
  }
  int32_t width;
  ptrdiff_t pitch;
  std::vector<uint8_t> source, out, scratch;
  uint8_t* top;
  uint8_t* outStart;
};

TEST(MedianKernels, EveryRoutineMatchesThePlainOnesAndTheHistogram) {
  MedianKernels plain, vector;
  FillPlainMedianKernels(plain);
  FillPlainMedianKernels(vector);
  FillSse2MedianKernels(vector);
  std::mt19937 random(915);
  for (int shape = 0; shape < kMedianShapes; ++shape)
    for (int32_t radius : {1, 2})
      for (bool fewLevels : {false, true})
        for (int32_t offset : {0, 1, 3, 7, 13})
          for (int32_t width = 1; width <= kMaxWidth; ++width) {
            SCOPED_TRACE("shape " + std::to_string(shape) + " radius " + std::to_string(radius) +
                         " width " + std::to_string(width) + " offset " + std::to_string(offset));
            const auto threshold = static_cast<uint8_t>(random() % 40);
            const bool test = random() % 2 == 0;
            Window reference(random, width, offset, fewLevels);
            Window small = reference, fast = reference;
            small.top = small.source.data() + (reference.top - reference.source.data());
            small.outStart = small.out.data() + (reference.outStart - reference.out.data());
            fast.top = fast.source.data() + (reference.top - reference.source.data());
            fast.outStart = fast.out.data() + (reference.outStart - reference.out.data());
            const std::vector<uint8_t> input = reference.source;
            plain.anyRadius[shape](reference.Row(radius, threshold, test));
            plain.For(shape, radius)(small.Row(radius, threshold, test));
            vector.For(shape, radius)(fast.Row(radius, threshold, test));
            EXPECT_EQ(small.out, reference.out);
            EXPECT_EQ(fast.out, reference.out);
            EXPECT_EQ(fast.source, input);
            EXPECT_EQ(small.source, input);
          }
}

}  // namespace
