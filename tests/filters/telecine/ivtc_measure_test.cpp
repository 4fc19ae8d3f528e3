// IVTC's weave measurements on small woven pictures whose totals and combs can be counted by
// hand: a picture of two fields A and B of `rows` rows, 32-bit pixels, filled per field.
#include "filters/telecine/ivtc_measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "filters/deinterlace/comb_map.h"

namespace {

// Measures small pictures woven from two fields and checks the sums, the comb picture and the
// histogram. Most tests use the kernels chosen for a processor with no features, whose results can
// be worked out by hand; one test then holds the faster kernels to those same results. The Weave
// struct owns the input fields and the work buffers that MeasureWeave fills, so one object serves
// for one measurement.
IvtcKernels KernelsFor(const CpuFeatures& cpu) {
  IvtcKernels kernels{};
  InitIvtcKernels(kernels, cpu);
  return kernels;
}
const IvtcKernels kPlain = KernelsFor(CpuFeatures{});

constexpr int32_t kWidth = 12, kFieldRows = 8;

// Fields a and b hold kFieldRows rows each, while the outputs have room for both fields' rows,
// hence 8 bytes per column instead of 4. Outputs start as 0xEE, so bytes left unwritten don't pass
// for zeros. cleaned and comb copy earlier members, so they must stay declared after map and
// difference.
struct Weave {
  std::vector<uint8_t> a = std::vector<uint8_t>(4 * kWidth * kFieldRows, 0);
  std::vector<uint8_t> b = std::vector<uint8_t>(4 * kWidth * kFieldRows, 0);
  std::vector<uint8_t> difference = std::vector<uint8_t>(8 * kWidth * kFieldRows, 0xEE);
  std::vector<uint8_t> map = std::vector<uint8_t>(2 * CombMapStride(kWidth) * kFieldRows, 0xEE);
  std::vector<uint8_t> cleaned = map;
  std::vector<uint8_t> comb = difference;
  uint32_t histogram[256] = {};

  // Every fourth byte is a pixel's unused X byte and stays 0.
  void FillB(uint8_t value) {
    for (size_t i = 0; i < b.size(); ++i) b[i] = (i % 4 == 3) ? 0 : value;
  }
  WeaveResult Measure(uint8_t threshold = 15) {
    return MeasureWeave({a.data(), 4 * kWidth}, {b.data(), 4 * kWidth}, kWidth, kFieldRows,
                        threshold, {difference.data(), map.data(), cleaned.data()},
                        {comb.data(), histogram}, kPlain);
  }
};

TEST(IvtcMeasure, HandCountedWeaves) {
  struct Case {
    const char* label;
    uint8_t fieldB;  // every colour byte of field B; field A is 0
    int32_t spotRow = -1, spotColumn = -1;
    uint64_t total, comb;
  };
  // For the fully combed case, total counts each pair of field pixels once: 600 * 12 * 8 = 57600.
  // The comb sum covers the rows of both fields but leaves out column 0: 600 * 11 * 16 = 105600.
  const uint64_t full = 3 * 200;  // three colour bytes of 200 per pixel
  const Case cases[] = {
      {"identical fields", 0, -1, -1, 0, 0},
      {"differences below 4 are masked away", 3, -1, -1, 0, 0},
      // Every inner row combs; the cleaned map grows over all rows but never reaches column 0.
      {"fully combed", 200, -1, -1, full * kWidth * kFieldRows,
       full * (kWidth - 1) * 2 * kFieldRows},
      {"a lone combed pixel is cleaned away", 0, 3, 5, 200, 0},
  };
  for (const Case& c : cases) {
    Weave weave;
    weave.FillB(c.fieldB);
    // Changes one colour byte of one pixel: row 3, column 5 gives byte 4 * 41 + 1 = 165. Its 200
    // enters the total, but the cleaned map drops the lone pixel, so comb stays 0.
    if (c.spotRow >= 0) weave.b[4 * (kWidth * c.spotRow + c.spotColumn) + 1] = 200;
    const WeaveResult result = weave.Measure();
    EXPECT_EQ(result.total, c.total) << c.label;
    EXPECT_EQ(result.comb, c.comb) << c.label;
  }
}

TEST(IvtcMeasure, CombPictureAndHistogramOfAFullyCombedWeave) {
  Weave weave;
  weave.FillB(201);  // masked to 200
  weave.Measure();
  for (int32_t row = 0; row < 2 * kFieldRows; ++row)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint8_t* p = &weave.comb[4 * (kWidth * row + x)];
      const uint8_t expected = x == 0 ? 0 : 200;
      EXPECT_EQ(p[0], expected) << row << "," << x;
      EXPECT_EQ(p[2], expected) << row << "," << x;
    }
  // histogram[v] counts the colour bytes whose difference is at least v, so entries 0 and 200 both
  // hold all 3 * 12 * 16 = 576 and entry 201 holds none. Column 0 is counted here although the
  // comb picture is blank there.
  const uint32_t bytes = 3 * kWidth * 2 * kFieldRows;
  EXPECT_EQ(weave.histogram[0], bytes);
  EXPECT_EQ(weave.histogram[200], bytes);
  EXPECT_EQ(weave.histogram[201], 0u);
}

TEST(IvtcMeasure, BrightCountIsTheHistogramAt128) {
  Weave weave;
  for (size_t i = 0; i < weave.b.size(); ++i)
    weave.b[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 118 + i % 23);  // 118 ... 140
  const WeaveResult result = weave.Measure();
  // These two bounds make sure some differences lie on each side of 128; otherwise the equality
  // below could hold for a count of nothing or of everything.
  EXPECT_GT(weave.histogram[128], 0u);
  EXPECT_LT(weave.histogram[128], weave.histogram[0]);
  EXPECT_EQ(result.bright, weave.histogram[128]);
}

// Every processor path measures a random weave (odd width, fields far apart in memory) to the
// same sums, comb picture and field differences as the plain routines.
TEST(IvtcMeasure, EveryPathMeasuresTheSame) {
  constexpr int32_t kW = 45, kRows = 19;
  std::mt19937 random(14);
  std::vector<uint8_t> picture(4 * kW * 2 * kRows);
  // About three quarters of the bytes are 120, which mixes equal and differing neighbours. The
  // fixed seed gives the same picture on each run.
  for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random() % 4 == 0 ? random() : 120);
  // The fields interleave in one picture: b starts one row of 4 * kW bytes after a, and both step
  // two rows at a time.
  const FieldRows a{picture.data(), 8 * kW}, b{picture.data() + 4 * kW, 8 * kW};
  auto measure = [&](const IvtcKernels& kernels, std::vector<uint8_t>& comb) {
    std::vector<uint8_t> difference(picture.size()), map(2 * kRows * CombMapStride(kW));
    std::vector<uint8_t> cleaned = map;
    const WeaveResult r =
        MeasureWeave(a, b, kW, kRows, 15, {difference.data(), map.data(), cleaned.data()},
                     {comb.data(), nullptr}, kernels);
    return std::vector<uint64_t>{r.total, r.comb, r.bright,
                                 FieldDifference(a, b, kW, kRows, kernels)};
  };
  std::vector<uint8_t> plainComb(picture.size());
  const std::vector<uint64_t> plain = measure(kPlain, plainComb);
  // A picture without combs would let the paths agree on zero and prove little.
  EXPECT_GT(plain[1], 0u);
  // Without AVX2 on the running processor, the second entry equals the first, so no unsupported
  // instructions are asked for.
  const CpuFeatures paths[] = {{false, true, true, false}, {false, true, true, ProcessorHasAvx2()}};
  for (const CpuFeatures& cpu : paths) {
    std::vector<uint8_t> comb(picture.size());
    EXPECT_EQ(measure(KernelsFor(cpu), comb), plain) << cpu.avx2;
    EXPECT_EQ(comb, plainComb) << cpu.avx2;
  }
}

TEST(IvtcMeasure, FieldDifferenceMasksEachColourByteButNotX) {
  const uint8_t a[8] = {10, 20, 30, 40, 0, 0, 0, 0};
  const uint8_t b[8] = {13, 28, 30, 99, 255, 0, 1, 0};
  // |10-13| -> 0, |20-28| -> 8, 0; X ignored; 255 -> 252, 0, 1 -> 0.
  EXPECT_EQ(FieldDifference({a, 8}, {b, 8}, 2, 1, kPlain), 8u + 252u);
  // A pitch of 0 reads the same row three times, so the sum is 3 * 260 = 780.
  EXPECT_EQ(FieldDifference({a, 0}, {b, 0}, 2, 3, kPlain), 3 * (8u + 252u));
}

TEST(IvtcMeasure, AnalysisWindow) {
  struct Case {
    int32_t height;
    uint8_t linesRemoved;
    bool largeFrame;
    int32_t skip, fieldRows;
  };
  // fieldRows is 240 less twice the skip: 240 - 2 * 10 = 220, and 240 - 2 * 119 = 2. Large frames
  // are measured on a 480-line scale, so 1080 lines give 240 - 2 * 5 = 230.
  const Case cases[] = {
      {480, 0, false, 0, 240},   {480, 10, false, 10, 220},
      {480, 119, false, 119, 2}, {1080, 12, true, 5, 230},  // 480/1080*12 = 5.33 rounds to 5
      {720, 0, true, 0, 240},
  };
  for (const Case& c : cases) {
    const AnalysisWindow window = WindowFor(c.height, c.linesRemoved, c.largeFrame);
    EXPECT_EQ(window.skip, c.skip) << c.height << " " << int{c.linesRemoved};
    EXPECT_EQ(window.fieldRows, c.fieldRows) << c.height << " " << int{c.linesRemoved};
  }
}

}  // namespace
