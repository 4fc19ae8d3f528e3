// What the kernel check cannot see: the values each rounding gives at the extremes, the
// three-tap filter on every triple of values, and how the plain 32-bit RGB routines treat the
// fourth byte.
#include "filters/deinterlace/deinterlace_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

DeinterlaceKernels KernelsFor(CpuFeatures cpu) {
  DeinterlaceKernels kernels;
  InitDeinterlaceKernels(kernels, cpu);
  return kernels;
}

// The extremes, where a narrow intermediate would wrap or round the wrong way.
TEST(DeinterlaceKernels, ExtremeValuesRoundAsTheirPathDefines) {
  struct Case {
    uint8_t a, b, roundUp, roundDown;
  };
  const Case cases[] = {{255, 255, 255, 255}, {0, 255, 128, 127}, {254, 255, 255, 254},
                        {0, 1, 1, 0},         {10, 11, 11, 10},   {0, 0, 0, 0}};
  const DeinterlaceKernels vector = KernelsFor({true, true, true});
  for (const Case& c : cases) {
    std::vector<uint8_t> a(40, c.a), b(40, c.b), out(40);
    vector.averageUp(out.data(), a.data(), b.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(40, c.roundUp));
    vector.averageDown(out.data(), a.data(), b.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(40, c.roundDown));
  }
  std::vector<uint8_t> high(40, 255), low(40, 0), out(40);
  vector.trilinear(out.data(), high.data(), high.data(), high.data(), out.size());
  EXPECT_EQ(out, std::vector<uint8_t>(40, 255));
  vector.trilinear(out.data(), low.data(), high.data(), low.data(), out.size());
  EXPECT_EQ(out, std::vector<uint8_t>(40, 128));
}

// The truncating averages rest on an identity of complements; every pair of byte values is one
// column of two 64-kilobyte rows.
TEST(DeinterlaceKernels, AveragesAreExactForEveryPairOnEveryPath) {
  constexpr size_t kPairs = size_t{1} << 16;
  std::vector<uint8_t> a(kPairs), b(kPairs), out(kPairs);
  for (size_t i = 0; i < kPairs; ++i) {
    a[i] = static_cast<uint8_t>(i);
    b[i] = static_cast<uint8_t>(i >> 8);
  }
  std::vector<CpuFeatures> paths = {{true, false, false}, {true, true, true}};
  if (ProcessorHasAvx2()) paths.push_back({true, true, true, true});
  for (const CpuFeatures& cpu : paths) {
    SCOPED_TRACE(::testing::Message()
                 << "mmx " << cpu.mmx << " sse2 " << cpu.sse2 << " avx2 " << cpu.avx2);
    const DeinterlaceKernels kernels = KernelsFor(cpu);
    for (const int roundUp : {0, 1}) {
      (roundUp != 0 ? kernels.averageUp : kernels.averageDown)(out.data(), a.data(), b.data(),
                                                               kPairs);
      size_t wrong = 0;
      for (size_t i = 0; i < kPairs; ++i) wrong += out[i] != ((a[i] + b[i] + roundUp) >> 1) ? 1 : 0;
      EXPECT_EQ(wrong, 0u) << "round up " << roundUp;
    }
  }
}

// The vector three-tap filters rest on an identity of averages; every triple of byte values is
// one column of three 16-megabyte rows. The two-row routine is written apart (its rows share
// their complements), so both of its rows go through every triple too.
TEST(DeinterlaceKernels, ThreeTapIsExactForEveryTripleOnEveryPath) {
  constexpr size_t kTriples = size_t{1} << 24;
  std::vector<uint8_t> above(kTriples), middle(kTriples), below(kTriples), out(kTriples),
      second(kTriples);
  for (size_t i = 0; i < kTriples; ++i) {
    above[i] = static_cast<uint8_t>(i);
    middle[i] = static_cast<uint8_t>(i >> 8);
    below[i] = static_cast<uint8_t>(i >> 16);
  }
  std::vector<CpuFeatures> paths = {{true, false, false}, {false, false, true}};
  if (ProcessorHasAvx2()) paths.push_back({false, false, true, true});
  const auto wrongBytes = [&](const std::vector<uint8_t>& row, const std::vector<uint8_t>& a,
                              const std::vector<uint8_t>& b, const std::vector<uint8_t>& c) {
    size_t wrong = 0;
    for (size_t i = 0; i < kTriples; ++i)
      wrong += row[i] != ((a[i] + 2 * b[i] + c[i] + 2) >> 2) ? 1 : 0;
    return wrong;
  };
  for (const CpuFeatures& cpu : paths) {
    SCOPED_TRACE(::testing::Message()
                 << "mmx " << cpu.mmx << " sse2 " << cpu.sse2 << " avx2 " << cpu.avx2);
    const DeinterlaceKernels kernels = KernelsFor(cpu);
    kernels.trilinear(out.data(), above.data(), middle.data(), below.data(), kTriples);
    EXPECT_EQ(wrongBytes(out, above, middle, below), 0u);
    // Rows above, middle, below, above: the second output row filters middle, below, above.
    kernels.trilinearPair(out.data(), second.data(), above.data(), middle.data(), below.data(),
                          above.data(), kTriples);
    EXPECT_EQ(wrongBytes(out, above, middle, below), 0u);
    EXPECT_EQ(wrongBytes(second, middle, below, above), 0u);
  }
}

// The plain 32-bit RGB routines treat the fourth byte of each pixel on their own.
TEST(DeinterlaceKernels, PlainRgbRoutinesTreatTheFourthByte) {
  const DeinterlaceKernels plain = KernelsFor({false, false, false});
  const uint8_t above[8] = {0, 0, 0, 100, 8, 8, 8, 8};
  const uint8_t middle[8] = {4, 4, 4, 7, 0, 0, 0, 9};
  const uint8_t below[8] = {8, 8, 8, 200, 0, 0, 0, 1};
  uint8_t out[8];
  plain.averageDownClearX(out, above, below, 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 4, 4, 0, 4, 4, 4, 0}));
  plain.trilinearKeepX(out, above, middle, below, 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 4, 4, 7, 2, 2, 2, 9}));
}

}  // namespace
