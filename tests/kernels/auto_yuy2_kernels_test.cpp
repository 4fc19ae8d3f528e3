// Auto YUY2's row routines under every processor-flag set, each compared with the plain one on
// random rows of widths 1 to 67 at odd offsets: the bytes written, nothing written outside the
// row, and the inputs untouched.
#include "filters/geometry/auto_yuy2_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The loops include this width. A planar row of 67 bytes is four 16-byte steps and 3 bytes over; a
// packed row of 67 pixels fills 4 * 34 = 136 bytes, well inside the 4 * kMaxWidth that Row allots.
constexpr int32_t kMaxWidth = 67;
constexpr int32_t kMargin = 32;
const int32_t kOffsets[] = {0, 1, 3, 7, 13};

struct FlagSet {
  const char* name;
  CpuFeatures cpu;
};
const FlagSet kFlagSets[] = {
    {"mmx", {true, false, false}},
    {"isse", {true, true, false}},
    {"sse2", {true, true, true}},
    {"sse2 without mmx", {false, false, true}},
};

// A row of random bytes with margins, `offset` bytes past a 16-byte boundary.
class Row {
 public:
  // The 32 spare bytes cover the furthest the start can move: up to 15 to reach the boundary and
  // up to 15 of offset.
  Row(std::mt19937& random, int32_t offset, int levels = 256)
      : storage_(2 * kMargin + 4 * kMaxWidth + 32) {
    for (auto& byte : storage_) byte = static_cast<uint8_t>(random() % levels * (256 / levels));
    const auto base = reinterpret_cast<uintptr_t>(storage_.data() + kMargin);
    // The outer % 16 turns a full step into none: a remainder of 8 moves the start by 8, while 0
    // gives 16 and then 0.
    start_ = kMargin + static_cast<int32_t>((16 - base % 16) % 16) + offset;
  }
  uint8_t* data() { return storage_.data() + start_; }
  std::vector<uint8_t> Window(int32_t n) const {
    return {storage_.begin() + start_, storage_.begin() + start_ + n};
  }
  // Compares the margins too, so a stray write beside an input row also shows.
  bool operator==(const Row& other) const { return storage_ == other.storage_; }
  // Positions count from start_, so `before` must be the row this one was copied from: a copy
  // keeps start_ and the margin bytes.
  bool UnchangedOutside(const Row& before, int32_t n) const {
    for (int32_t i = 0; i < static_cast<int32_t>(storage_.size()); ++i)
      if ((i < start_ || i >= start_ + n) && storage_[i] != before.storage_[i]) return false;
    return true;
  }

 private:
  std::vector<uint8_t> storage_;
  int32_t start_ = 0;
};

ChromaWeightTables Tables() {
  ChromaWeightTables tables;
  BuildChromaWeightTables(tables);
  return tables;
}

AutoYuy2Kernels Plain() {
  AutoYuy2Kernels kernels;
  InitAutoYuy2Kernels(kernels, CpuFeatures{false, false, false});
  return kernels;
}

// Runs `check(flags, width, offset, random)` for every flag set whose table replaces `slot`.
template <typename Slot, typename Check>
void ForEveryReplacement(Slot slot, Check check) {
  const AutoYuy2Kernels plain = Plain();
  // The fixed seed makes a failing row come up again on the next run.
  std::mt19937 random(20241225);
  for (const FlagSet& set : kFlagSets) {
    AutoYuy2Kernels kernels;
    InitAutoYuy2Kernels(kernels, set.cpu);
    // A slot that still holds the plain routine would only be compared with itself, so that flag
    // set runs no check.
    if (slot(kernels) == slot(plain)) continue;
    for (int32_t offset : kOffsets)
      for (int32_t width = 1; width <= kMaxWidth; ++width) {
        SCOPED_TRACE(std::string(set.name) + ", width " + std::to_string(width) + ", offset " +
                     std::to_string(offset));
        check(slot(kernels), slot(plain), width, offset, random);
      }
  }
}

TEST(AutoYuy2Kernels, PackedRowsMatchThePlainOnes) {
  const ChromaWeightTables tables = Tables();
  for (int order = 0; order < kPackedOrders; ++order)
    for (int weight = 0; weight < kChromaWeights; ++weight) {
      SCOPED_TRACE("order " + std::to_string(order) + ", weight " + std::to_string(weight));
      ForEveryReplacement([&](const AutoYuy2Kernels& k) { return k.pack[order][weight]; },
                          [&](PackRowFn routine, PackRowFn plain, int32_t width, int32_t offset,
                              std::mt19937& random) {
                            std::vector<Row> inputs;
                            // Each row starts 5 bytes further on, modulo 16, so the alignments are
                            // mixed: offset 7 gives 7, 12, 1, 6 and 11. Growing the vector moves
                            // the rows, which keeps their buffers and so the addresses start_ was
                            // worked out from.
                            for (int i = 0; i < 5; ++i)
                              inputs.emplace_back(random, (offset + 5 * i) % 16);
                            const std::vector<Row> before = inputs;
                            const ChromaTaps taps{inputs[1].data(), inputs[2].data(),
                                                  inputs[3].data(), inputs[4].data()};
                            const Row out(random, (offset + 9) % 16);
                            // Both results start from the same random bytes, so a place that only
                            // one routine leaves unwritten shows up unless the bytes happen to
                            // agree.
                            Row expected = out, actual = out;
                            // Two pixels share four bytes and an odd last pixel takes a whole
                            // group: width 5 gives 4 * 3 = 12 bytes.
                            const int32_t bytes = 4 * ((width + 1) / 2);
                            plain(expected.data(), inputs[0].data(), taps, width, tables);
                            routine(actual.data(), inputs[0].data(), taps, width, tables);
                            EXPECT_EQ(actual.Window(bytes), expected.Window(bytes));
                            EXPECT_TRUE(actual.UnchangedOutside(out, bytes));
                            EXPECT_TRUE(inputs == before);
                          });
    }
}

TEST(AutoYuy2Kernels, PlanarChromaRowsMatchThePlainOnes) {
  const ChromaWeightTables tables = Tables();
  for (int weight = 0; weight < kChromaWeights; ++weight) {
    SCOPED_TRACE("weight " + std::to_string(weight));
    ForEveryReplacement(
        [&](const AutoYuy2Kernels& k) { return k.weigh[weight]; },
        [&](WeighRowFn routine, WeighRowFn plain, int32_t n, int32_t offset, std::mt19937& random) {
          const Row near(random, offset), far(random, (offset + 6) % 16);
          Row nearCopy = near, farCopy = far;
          const Row out(random, (offset + 3) % 16);
          Row expected = out, actual = out;
          plain(expected.data(), nearCopy.data(), farCopy.data(), n, tables);
          routine(actual.data(), nearCopy.data(), farCopy.data(), n, tables);
          // Here n already counts bytes, one per chroma column, so it needs no rounding up to
          // pairs.
          EXPECT_EQ(actual.Window(n), expected.Window(n));
          EXPECT_TRUE(actual.UnchangedOutside(out, n));
          EXPECT_TRUE(nearCopy == near && farCopy == far);
        });
  }
}

// Without SSE2 no vector routine may be chosen, whatever else the processor has.
TEST(AutoYuy2Kernels, WithoutSse2EveryRoutineIsPlain) {
  const AutoYuy2Kernels plain = Plain();
  for (const FlagSet& set : kFlagSets) {
    if (set.cpu.sse2) continue;
    AutoYuy2Kernels kernels;
    InitAutoYuy2Kernels(kernels, set.cpu);
    // Comparing the whole table as bytes also covers the slots that the tests above don't walk,
    // such as judge and weighAdaptive.
    EXPECT_EQ(std::memcmp(&kernels, &plain, sizeof(kernels)), 0) << set.name;
  }
}

}  // namespace
