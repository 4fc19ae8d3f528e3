/*
 * Runs Yadif's plain and SSE2 kernel tables side by side on the same random rows and expects equal
 * bytes, unchanged inputs and no vector write outside the permitted range. ForEveryRow hands a
 * width, an offset, a value distribution and one running generator to each test's body. The body
 * draws its rows, copies one output row for each twin, and compares the results through Window and
 * UnchangedOutside. Both twins must start from copies of the same output row, because the bytes
 * around the window are judged against that row.
 */
#include "filters/deinterlace/yadif_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMaxWidth = 67;
constexpr int32_t kMargin = 48;  // readable bytes on both sides of every row
const int32_t kOffsets[] = {0, 1, 3, 7, 13};

// Clears the low four bits after adding 15: 67 becomes 82 and then 80, while 64 stays 64.
int32_t RoundUp16(int32_t n) { return (n + 15) & ~15; }

// How the random bytes are drawn: the full range, or a few values so that scores often tie.
enum class Values { Full, FewLevels, SmallDifferences };

// FewLevels yields only 0, 100 and 200, so equal differences are common and the twins must break
// ties alike. SmallDifferences yields 120 to 128, so two bytes differ by at most 8.
uint8_t Draw(std::mt19937& random, Values values) {
  switch (values) {
    case Values::FewLevels:
      return static_cast<uint8_t>((random() % 3) * 100);
    case Values::SmallDifferences:
      return static_cast<uint8_t>(120 + random() % 9);
    default:
      return static_cast<uint8_t>(random());
  }
}

// A row of random bytes, including the margins, placed `offset` bytes past a 16-byte boundary.
class Row {
 public:
  // The storage is 227 bytes whatever width is tested. The start is at most 48 + 15 + 15 = 78, so
  // even the widest window leaves 82 bytes behind it.
  Row(std::mt19937& random, Values values, int32_t offset)
      : storage_(2 * kMargin + kMaxWidth + 64) {
    // The margins are drawn like the row itself, so a routine that looks at neighbours past the
    // row's ends meets the same kind of values there.
    for (auto& byte : storage_) byte = Draw(random, values);
    const auto base = reinterpret_cast<uintptr_t>(storage_.data() + kMargin);
    // start_ is an index and not a pointer, so a copied Row addresses the same window in its own
    // storage.
    start_ = kMargin + static_cast<int32_t>((16 - base % 16) % 16) + offset;
  }

  uint8_t* data() { return storage_.data() + start_; }
  const std::vector<uint8_t>& bytes() const { return storage_; }
  std::vector<uint8_t> Window(int32_t n) const {
    return {storage_.begin() + start_, storage_.begin() + start_ + n};
  }
  // Every byte outside [start, start + n) still equals `before`'s.
  bool UnchangedOutside(const Row& before, int32_t n) const {
    // Uses this row's start_ for both storages, so before must be the row this one was copied
    // from. n may be larger than the tested width when a routine is allowed to fill its last
    // block.
    for (int32_t i = 0; i < static_cast<int32_t>(storage_.size()); ++i)
      if ((i < start_ || i >= start_ + n) && storage_[i] != before.storage_[i]) return false;
    return true;
  }

 private:
  std::vector<uint8_t> storage_;
  int32_t start_ = 0;
};

std::string Where(int32_t n, int32_t offset, Values values) {
  return "width " + std::to_string(n) + ", offset " + std::to_string(offset) + ", values " +
         std::to_string(static_cast<int>(values));
}

const YadifKernels& Plain() { return PlainYadifKernels(); }
const YadifKernels& Vector() { return Sse2YadifKernels(); }

// Runs `body(n, offset, values, random)` over every width, offset and value distribution.
template <typename Body>
void ForEveryRow(Body body) {
  // One generator runs through all 3 * 5 * 67 = 1005 combinations. The seed is fixed, so a failure
  // returns with the same bytes as long as the body draws the same number of values.
  std::mt19937 random(20240611);
  for (Values values : {Values::Full, Values::FewLevels, Values::SmallDifferences})
    for (int32_t offset : kOffsets)
      for (int32_t n = 1; n <= kMaxWidth; ++n) body(n, offset, values, random);
}

// The block routines may write up to the next multiple of 16 bytes, and nothing beyond.
TEST(YadifKernels, BlockRoutinesMatchTheirPlainTwins) {
  ForEveryRow([](int32_t n, int32_t offset, Values values, std::mt19937& random) {
    SCOPED_TRACE(Where(n, offset, values));
    Row a(random, values, offset), b(random, values, (offset * 5) % 16);
    const Row a0 = a, b0 = b;
    // The output of the block routines sits on a 16-byte boundary, while the inputs a and b take
    // varying offsets.
    Row out(random, values, 0);
    Row outPlain = out, outVector = out, out2Plain = out, out2Vector = out;

    Plain().absDiff(a.data(), b.data(), outPlain.data(), n);
    Vector().absDiff(a.data(), b.data(), outVector.data(), n);
    EXPECT_EQ(outVector.Window(n), outPlain.Window(n)) << "absDiff";
    // At n = 17 the vector routine may leave anything in bytes 17 to 31, but byte 32 and those
    // after it must be as before.
    EXPECT_TRUE(outVector.UnchangedOutside(out, RoundUp16(n))) << "absDiff";

    // Both outputs go back to the first random bytes, so results left by the previous routine
    // cannot pass for this one's.
    outPlain = out;
    outVector = out;
    Plain().average(a.data(), b.data(), outPlain.data(), n);
    Vector().average(a.data(), b.data(), outVector.data(), n);
    EXPECT_EQ(outVector.Window(n), outPlain.Window(n)) << "average";
    EXPECT_TRUE(outVector.UnchangedOutside(out, RoundUp16(n))) << "average";

    outPlain = out;
    outVector = out;
    // The second pair of outputs has not been written yet and needs no reset.
    Plain().temporal(a.data(), b.data(), outPlain.data(), out2Plain.data(), n);
    Vector().temporal(a.data(), b.data(), outVector.data(), out2Vector.data(), n);
    EXPECT_EQ(outVector.Window(n), outPlain.Window(n)) << "temporal average";
    EXPECT_EQ(out2Vector.Window(n), out2Plain.Window(n)) << "temporal difference";
    EXPECT_TRUE(outVector.UnchangedOutside(out, RoundUp16(n))) << "temporal";
    EXPECT_TRUE(out2Vector.UnchangedOutside(out, RoundUp16(n))) << "temporal";

    EXPECT_EQ(a.bytes(), a0.bytes());
    EXPECT_EQ(b.bytes(), b0.bytes());
  });
}

TEST(YadifKernels, SpatialPredictionMatchesItsPlainTwinInEveryLayout) {
  const ComponentLayout layouts[] = {ComponentLayout::Bytes, ComponentLayout::Rgb32,
                                     ComponentLayout::Yuyv, ComponentLayout::Uyvy};
  ForEveryRow([&](int32_t n, int32_t offset, Values values, std::mt19937& random) {
    for (ComponentLayout layout : layouts) {
      SCOPED_TRACE(Where(n, offset, values) + ", layout " +
                   std::to_string(static_cast<int>(layout)));
      Row above(random, values, offset), below(random, values, (offset + 9) % 16);
      const Row above0 = above, below0 = below;
      Row out(random, values, (offset * 3) % 16);
      Row outPlain = out, outVector = out;
      // Room for ten rows with spare bytes between them. At n = 67 the stride is 80 + 32 = 112 and
      // the buffer 16 + 1120 = 1136 bytes; the pointer passed on starts 16 bytes in, so the first
      // row has spare bytes before it too.
      const int32_t pairsStride = RoundUp16(n) + 32;
      std::vector<uint8_t> pairsPlain(16 + 10 * pairsStride), pairsVector(16 + 10 * pairsStride);
      // The layout's enum value is also its index in the spatial table.
      const int index = static_cast<int>(layout);

      Plain().spatial[index](above.data(), below.data(), pairsPlain.data() + 16, pairsStride,
                             outPlain.data(), n);
      Vector().spatial[index](above.data(), below.data(), pairsVector.data() + 16, pairsStride,
                              outVector.data(), n);
      // Only the prediction is compared. The direction pairs are working memory, and the twins may
      // leave different bytes there.
      EXPECT_EQ(outVector.Window(n), outPlain.Window(n));
      EXPECT_TRUE(outPlain.UnchangedOutside(out, n));
      // Unlike the block routines, this one may not run on to the next multiple of 16: the limit
      // is n itself.
      EXPECT_TRUE(outVector.UnchangedOutside(out, n));
      EXPECT_EQ(above.bytes(), above0.bytes());
      EXPECT_EQ(below.bytes(), below0.bytes());
    }
  });
}

TEST(YadifKernels, EdgeRowMatchesItsPlainTwin) {
  ForEveryRow([](int32_t n, int32_t offset, Values values, std::mt19937& random) {
    SCOPED_TRACE(Where(n, offset, values));
    Row a(random, values, offset), b(random, values, 2), f(random, values, (offset + 5) % 16);
    const Row a0 = a, b0 = b, f0 = f;
    Row out(random, values, (offset + 1) % 16);
    Row outPlain = out, outVector = out;
    Plain().edge(a.data(), b.data(), f.data(), outPlain.data(), n);
    Vector().edge(a.data(), b.data(), f.data(), outVector.data(), n);
    EXPECT_EQ(outVector.Window(n), outPlain.Window(n));
    EXPECT_TRUE(outVector.UnchangedOutside(out, n));
    EXPECT_EQ(a.bytes(), a0.bytes());
    EXPECT_EQ(b.bytes(), b0.bytes());
    EXPECT_EQ(f.bytes(), f0.bytes());
  });
}

// Small temporal differences keep the band narrow, so that both bounds of the clamp are reached.
TEST(YadifKernels, ClipMatchesItsPlainTwinSeparateAndInPlace) {
  ForEveryRow([](int32_t n, int32_t offset, Values values, std::mt19937& random) {
    SCOPED_TRACE(Where(n, offset, values));
    std::vector<Row> inputs;
    // Input 0 is the prediction and 1 to 5 are the next rows of YadifClipRows. When the vector
    // grows it moves its rows, and a moved storage keeps its buffer, so their alignment survives.
    for (int i = 0; i < 6; ++i) inputs.emplace_back(random, values, (offset + 3 * i) % 16);
    for (int i = 0; i < 3; ++i) {
      inputs.emplace_back(random, values, (offset + 7 * i) % 16);
      uint8_t* t = inputs.back().data();
      // The divisors are 4, 44 and 84, so the three difference rows stay below those values. Only
      // the first n bytes are reduced.
      for (int32_t x = 0; x < n; ++x) t[x] = static_cast<uint8_t>(t[x] % (4 + 40 * i));
    }
    const std::vector<Row> inputs0 = inputs;
    // Builds the same set of rows around a different prediction, so the separate and the in-place
    // run differ in that pointer alone.
    auto rowsWith = [&](const uint8_t* prediction) {
      return YadifClipRows{prediction,       inputs[1].data(), inputs[2].data(),
                           inputs[3].data(), inputs[4].data(), inputs[5].data(),
                           inputs[6].data(), inputs[7].data(), inputs[8].data()};
    };
    Row out(random, values, (offset + 11) % 16);
    Row outPlain = out, outVector = out;
    Plain().clip(rowsWith(inputs[0].data()), outPlain.data(), n);
    Vector().clip(rowsWith(inputs[0].data()), outVector.data(), n);
    EXPECT_EQ(outVector.Window(n), outPlain.Window(n));
    EXPECT_TRUE(outVector.UnchangedOutside(out, n));
    for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(inputs[i].bytes(), inputs0[i].bytes());

    // The engine clips the prediction where it stands, in the frame row.
    Row inPlace = inputs[0];
    // Prediction and output are the same row here, so each block must be read before it is stored.
    // outPlain from the separate run is still the right answer, since the other eight rows are
    // unchanged.
    Vector().clip(rowsWith(inPlace.data()), inPlace.data(), n);
    EXPECT_EQ(inPlace.Window(n), outPlain.Window(n));
    EXPECT_TRUE(inPlace.UnchangedOutside(inputs[0], n));
  });
}

}  // namespace
