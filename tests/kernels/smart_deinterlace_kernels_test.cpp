// Smart Deinterlace's vector routines against their plain twins on random rows of 1 to 67
// pixels at odd offsets: the same bytes, nothing written outside the row, inputs untouched.
#include "filters/deinterlace/smart_deinterlace_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The least number of guard bytes in front of a window. Behind it at least 18 remain, since
// alignment and offset can each take up to 15 of the 32 + 16 spare bytes.
constexpr size_t kGuard = 32;
constexpr int32_t kMaxPixels = 67;
const size_t kOffsets[] = {0, 1, 3, 6, 9, 15};

// Bytes at `offset` past a 16-byte boundary with random guards on both sides.
class Row {
 public:
  Row(std::mt19937& random, size_t offset, size_t bytes)
      : bytes_(bytes), storage_(2 * kGuard + bytes + 16) {
    for (auto& byte : storage_) byte = static_cast<uint8_t>(random());
    const auto base = reinterpret_cast<uintptr_t>(storage_.data() + kGuard);
    // The outer % 16 turns a step of 16 into 0 when the base is already aligned. With base % 16 =
    // 8 and offset 3 the window starts at 32 + 8 + 3 = 43.
    start_ = kGuard + (16 - base % 16) % 16 + offset;
  }
  uint8_t* data() { return storage_.data() + start_; }
  std::vector<uint8_t> Window() const {
    return {storage_.begin() + start_, storage_.begin() + start_ + bytes_};
  }
  // Everything but the window, to see that nothing else was written.
  std::vector<uint8_t> Outside() const {
    // The bytes before and behind the window are joined into one vector. Snapshots taken before
    // and after a call can be compared directly, as start_ does not change.
    std::vector<uint8_t> out(storage_.begin(), storage_.begin() + start_);
    out.insert(out.end(), storage_.begin() + start_ + bytes_, storage_.end());
    return out;
  }
  // Window and guards together, used for rows that a routine may read but must not change.
  const std::vector<uint8_t>& Storage() const { return storage_; }

 private:
  size_t bytes_;
  std::vector<uint8_t> storage_;
  size_t start_;
};

// Rows that comb in places: values near each other, so that small thresholds matter.
void Comb(Row& row, std::mt19937& random, size_t bytes) {
  // Values run from 120 to 159, so two rows differ by at most 39 and the thresholds 7 and 19 fall
  // inside that spread. Only the window is rewritten; the guards keep their random bytes.
  for (size_t i = 0; i < bytes; ++i) row.data()[i] = static_cast<uint8_t>(120 + random() % 40);
}

TEST(SmartDeinterlaceKernels, PassAndBlendMatchThePlainRoutines) {
  std::mt19937 random(17);
  for (int32_t pixels = 1; pixels <= kMaxPixels; ++pixels) {
    const size_t bytes = 4 * static_cast<size_t>(pixels);
    for (size_t offset : kOffsets) {
      for (int threshold : {0, 7, 19, 255}) {
        SCOPED_TRACE(testing::Message()
                     << pixels << " pixels, offset " << offset << ", T " << threshold);
        // Each row gets its own misalignment, so a routine cannot rely on one row's alignment for
        // another. Offset 15 puts above at 15, row at 4 and below at 1.
        Row above(random, offset, bytes), row(random, (offset + 5) % 16, bytes),
            below(random, (offset + 2) % 16, bytes);
        if (threshold != 255) {  // random extremes everywhere at 255: keep them there
          Comb(above, random, bytes), Comb(row, random, bytes), Comb(below, random, bytes);
        }
        // The braces make a list that holds copies of the three storages. It has to be taken after
        // Comb, which still changes the windows.
        const auto inputs = {above.Storage(), row.Storage(), below.Storage()};
        // The map holds one byte per pixel, against four in the blend row, so its length is pixels
        // and not bytes.
        Row plainBlend(random, 0, bytes), plainMap(random, 0, pixels);
        Row blend(random, (offset + 9) % 16, bytes), map(random, offset, pixels);
        const auto blendOutside = blend.Outside(), mapOutside = map.Outside();
        const auto t = static_cast<uint8_t>(threshold);
        // Only the round-up routines have a vector twin to compare; the table test at the end
        // expects the plain round-down ones for every feature set it tries.
        SmartPassRoundUp(plainBlend.data(), plainMap.data(), above.data(), row.data(), below.data(),
                         pixels, t);
        SmartPassRoundUpSse2(blend.data(), map.data(), above.data(), row.data(), below.data(),
                             pixels, t);
        EXPECT_EQ(blend.Window(), plainBlend.Window());
        EXPECT_EQ(map.Window(), plainMap.Window());
        EXPECT_EQ(blend.Outside(), blendOutside);
        EXPECT_EQ(map.Outside(), mapOutside);

        // The blend rows are used again without new guards. blendOutside still holds as the
        // reference because the pass may not have touched anything outside the window.
        SmartBlendRoundUp(plainBlend.data(), row.data(), below.data(), pixels);
        SmartBlendRoundUpSse2(blend.data(), row.data(), below.data(), pixels);
        EXPECT_EQ(blend.Window(), plainBlend.Window());
        EXPECT_EQ(blend.Outside(), blendOutside);
        EXPECT_EQ((std::vector{above.Storage(), row.Storage(), below.Storage()}),
                  std::vector(inputs));
      }
    }
  }
}

TEST(SmartDeinterlaceKernels, SelectionMatchesThePlainRoutineSeparateAndInPlace) {
  std::mt19937 random(23);
  for (int32_t pixels = 1; pixels <= kMaxPixels; ++pixels) {
    const size_t bytes = 4 * static_cast<size_t>(pixels);
    for (size_t offset : kOffsets) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels, offset " << offset);
      Row source(random, offset, bytes), blend(random, (offset + 3) % 16, bytes),
          map(random, (offset + 1) % 16, pixels);
      // The selection gets a map like the one a pass makes, with entries 0 or 1, so the guards
      // keep random bytes but the window does not.
      for (int32_t x = 0; x < pixels; ++x) map.data()[x] = random() % 2;
      const auto sourceBefore = source.Storage(), blendBefore = blend.Storage(),
                 mapBefore = map.Storage();
      Row expected(random, 0, bytes), out(random, (offset + 7) % 16, bytes);
      const auto outOutside = out.Outside();
      // expected also serves the in-place run further down, so it must be computed while source
      // still has its first contents.
      SmartSelect(expected.data(), source.data(), blend.data(), map.data(), pixels);
      SmartSelectSse2(out.data(), source.data(), blend.data(), map.data(), pixels);
      EXPECT_EQ(out.Window(), expected.Window());
      EXPECT_EQ(out.Outside(), outOutside);
      EXPECT_EQ(source.Storage(), sourceBefore);
      EXPECT_EQ(blend.Storage(), blendBefore);
      EXPECT_EQ(map.Storage(), mapBefore);

      const auto sourceOutside = source.Outside();
      // This call comes last because it destroys source. By then the separate run has been checked
      // and the source shown to be unchanged.
      SmartSelectSse2(source.data(), source.data(), blend.data(), map.data(), pixels);
      EXPECT_EQ(source.Window(), expected.Window());
      EXPECT_EQ(source.Outside(), sourceOutside);
    }
  }
}

// The table Start picks: the integer-SSE flag alone brings the vector routines and decides the
// rounding.
TEST(SmartDeinterlaceKernels, InitTakesTheVectorRoutinesWithIntegerSseOnly) {
  // The flags stand in the order mmx, integerSse, sse2. The third set has sse2 alone and must stay
  // plain, while the fourth lacks it and must still get the vector routines. The routines are
  // compared by address and not called.
  for (const CpuFeatures& cpu : {CpuFeatures{false, false, false}, CpuFeatures{true, false, false},
                                 CpuFeatures{false, false, true}, CpuFeatures{true, true, false},
                                 CpuFeatures{true, true, true}}) {
    SmartDeinterlaceKernels kernels{};
    InitSmartDeinterlaceKernels(kernels, cpu);
    EXPECT_EQ(kernels.roundsUp, cpu.integerSse);
    EXPECT_EQ(kernels.passRoundDown, &SmartPassRoundDown);
    EXPECT_EQ(kernels.blendRoundDown, &SmartBlendRoundDown);
    EXPECT_EQ(kernels.passRoundUp, cpu.integerSse ? &SmartPassRoundUpSse2 : &SmartPassRoundUp);
    EXPECT_EQ(kernels.blendRoundUp, cpu.integerSse ? &SmartBlendRoundUpSse2 : &SmartBlendRoundUp);
    EXPECT_EQ(kernels.select, cpu.integerSse ? &SmartSelectSse2 : &SmartSelect);
  }
}

}  // namespace
