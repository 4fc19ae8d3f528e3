#include "filters/deinterlace/deinterlace_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr size_t kGuard = 32;  // bytes around every row that no routine may touch
constexpr size_t kMaxWidth = 67;
const size_t kOffsets[] = {0, 1, 3, 6, 9, 15};

// Random bytes with a row placed `offset` bytes past a 16-byte boundary, guards on both sides.
class Row {
 public:
  Row(std::mt19937& random, size_t offset) : storage_(2 * kGuard + kMaxWidth + 32) {
    for (auto& byte : storage_) byte = static_cast<uint8_t>(random());
    const auto base = reinterpret_cast<uintptr_t>(storage_.data() + kGuard);
    start_ = kGuard + (16 - base % 16) % 16 + offset;
  }
  Row(const Row&) = delete;

  uint8_t* data() { return storage_.data() + start_; }
  std::vector<uint8_t> Window(size_t width) const {
    return {storage_.begin() + start_, storage_.begin() + start_ + width};
  }
  std::vector<uint8_t> Storage() const { return storage_; }
  // Bytes outside [start, start + width) equal those of `before`.
  bool OnlyWindowChanged(const std::vector<uint8_t>& before, size_t width) const {
    for (size_t i = 0; i < storage_.size(); ++i)
      if ((i < start_ || i >= start_ + width) && storage_[i] != before[i]) return false;
    return true;
  }
  void CopyWindowFrom(const Row& other, size_t width) {
    std::copy(other.storage_.begin() + other.start_, other.storage_.begin() + other.start_ + width,
              storage_.begin() + start_);
  }

 private:
  std::vector<uint8_t> storage_;
  size_t start_;
};

struct AveragePair {
  const char* name;
  AverageRowsFn vector;
  AverageRowsFn plain;
  bool aligned;  // needs 16-byte aligned rows
};

const AveragePair kAveragePairs[] = {
    {"RoundUpAligned16", &AverageRowsRoundUpAligned16, &AverageRowsRoundUp, true},
    {"RoundUpUnaligned16", &AverageRowsRoundUpUnaligned16, &AverageRowsRoundUp, false},
    {"RoundUpBlocks", &AverageRowsRoundUpBlocks, &AverageRowsRoundUp, false},
    {"RoundDownBlocks", &AverageRowsRoundDownBlocks, &AverageRowsRoundDown, false},
};

TEST(DeinterlaceKernels, AveragesMatchTheirPlainTwins) {
  std::mt19937 random(7);
  for (const AveragePair& pair : kAveragePairs) {
    for (size_t width = 1; width <= kMaxWidth; ++width) {
      for (size_t offset : kOffsets) {
        if (pair.aligned && offset != 0) continue;
        const size_t other = pair.aligned ? 0 : (offset + 5) % 16;
        SCOPED_TRACE(testing::Message() << pair.name << " width " << width << " offset " << offset);
        Row a(random, offset), b(random, other), expected(random, 0), actual(random, other);
        const auto aBefore = a.Storage(), bBefore = b.Storage(), actualBefore = actual.Storage();
        pair.plain(expected.data(), a.data(), b.data(), width);
        pair.vector(actual.data(), a.data(), b.data(), width);
        EXPECT_EQ(actual.Window(width), expected.Window(width));
        EXPECT_TRUE(actual.OnlyWindowChanged(actualBefore, width));
        EXPECT_EQ(a.Storage(), aBefore);
        EXPECT_EQ(b.Storage(), bBefore);

        // In place over the first input, as the blend runs.
        Row inPlace(random, offset);
        inPlace.CopyWindowFrom(a, width);
        const auto inPlaceBefore = inPlace.Storage();
        pair.vector(inPlace.data(), inPlace.data(), b.data(), width);
        EXPECT_EQ(inPlace.Window(width), expected.Window(width));
        EXPECT_TRUE(inPlace.OnlyWindowChanged(inPlaceBefore, width));
      }
    }
  }
}

TEST(DeinterlaceKernels, ThreeTapBlocksMatchThePlainFilter) {
  std::mt19937 random(11);
  for (size_t width = 1; width <= kMaxWidth; ++width) {
    for (size_t offset : kOffsets) {
      SCOPED_TRACE(testing::Message() << "width " << width << " offset " << offset);
      Row above(random, offset), middle(random, (offset + 3) % 16),
          below(random, (offset + 6) % 16), expected(random, 0), actual(random, (offset + 1) % 16);
      const auto aboveBefore = above.Storage(), middleBefore = middle.Storage(),
                 belowBefore = below.Storage(), actualBefore = actual.Storage();
      TrilinearRow(expected.data(), above.data(), middle.data(), below.data(), width);
      TrilinearRowBlocks(actual.data(), above.data(), middle.data(), below.data(), width);
      EXPECT_EQ(actual.Window(width), expected.Window(width));
      EXPECT_TRUE(actual.OnlyWindowChanged(actualBefore, width));
      EXPECT_EQ(above.Storage(), aboveBefore);
      EXPECT_EQ(middle.Storage(), middleBefore);
      EXPECT_EQ(below.Storage(), belowBefore);
    }
  }
}

// The extremes, where a narrow intermediate would wrap or round the wrong way.
TEST(DeinterlaceKernels, ExtremeValuesRoundAsTheirPathDefines) {
  struct Case {
    uint8_t a, b, roundUp, roundDown;
  };
  const Case cases[] = {{255, 255, 255, 255}, {0, 255, 128, 127}, {254, 255, 255, 254},
                        {0, 1, 1, 0},         {10, 11, 11, 10},   {0, 0, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> a(40, c.a), b(40, c.b), out(40);
    AverageRowsRoundUpUnaligned16(out.data(), a.data(), b.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(40, c.roundUp));
    AverageRowsRoundDownBlocks(out.data(), a.data(), b.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(40, c.roundDown));
  }
  std::vector<uint8_t> high(40, 255), low(40, 0), out(40);
  TrilinearRowBlocks(out.data(), high.data(), high.data(), high.data(), out.size());
  EXPECT_EQ(out, std::vector<uint8_t>(40, 255));
  TrilinearRowBlocks(out.data(), low.data(), high.data(), low.data(), out.size());
  EXPECT_EQ(out, std::vector<uint8_t>(40, 128));
}

// The plain 32-bit RGB routines treat the fourth byte of each pixel on their own.
TEST(DeinterlaceKernels, PlainRgbRoutinesTreatTheFourthByte) {
  const uint8_t above[8] = {0, 0, 0, 100, 8, 8, 8, 8};
  const uint8_t middle[8] = {4, 4, 4, 7, 0, 0, 0, 9};
  const uint8_t below[8] = {8, 8, 8, 200, 0, 0, 0, 1};
  uint8_t out[8];
  AverageRowsRoundDownClearX(out, above, below, 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 4, 4, 0, 4, 4, 4, 0}));
  TrilinearRowKeepX(out, above, middle, below, 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 4, 4, 7, 2, 2, 2, 9}));
}

}  // namespace
