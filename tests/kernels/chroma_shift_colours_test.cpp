// Chroma Shift's RGB rows on every path against the plain tables: the vector routines' integer
// terms give every table entry, and the routines give the plain bytes for every colour there is,
// both ways, on rows whose widths leave a partial step.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "filters/geometry/chroma_shift_kernels.h"
#include "filters/geometry/chroma_shift_terms.h"

namespace {

TEST(ChromaShiftColours, IntegerTermsGiveEveryTableEntry) {
  auto tables = std::make_unique<ChromaShiftTables>();
  BuildChromaShiftTables(*tables);
  const ChromaShiftTerms& t = kChromaShiftTerms;
  struct Pair {
    const char* name;
    const int16_t* table;
    ChromaShiftTerm term;
  };
  const Pair pairs[] = {
      {"yFromR", tables->yFromR, t.yFromR},    {"yFromG", tables->yFromG, t.yFromG},
      {"yFromB", tables->yFromB, t.yFromB},    {"cbFromR", tables->cbFromR, t.cbFromR},
      {"cbFromG", tables->cbFromG, t.cbFromG}, {"cbFromB", tables->cbFromB, t.cbFromB},
      {"crFromR", tables->crFromR, t.crFromR}, {"crFromG", tables->crFromG, t.crFromG},
      {"crFromB", tables->crFromB, t.crFromB}, {"rgbFromY", tables->rgbFromY, t.rgbFromY},
      {"rFromCr", tables->rFromCr, t.rFromCr}, {"gFromCr", tables->gFromCr, t.gFromCr},
      {"gFromCb", tables->gFromCb, t.gFromCb}, {"bFromCb", tables->bFromCb, t.bFromCb},
  };
  for (const Pair& pair : pairs)
    for (int32_t i = 0; i < 256; ++i)
      ASSERT_EQ(pair.term.At(i), pair.table[i]) << pair.name << "[" << i << "]";
}

// All 2^24 values of three bytes, as rows of `width` pixels (the last row shorter).
TEST(ChromaShiftColours, VectorRowsGiveThePlainBytesForEveryColour) {
  auto tables = std::make_unique<ChromaShiftTables>();
  BuildChromaShiftTables(*tables);
  ChromaShiftKernels plain{};
  InitChromaShiftKernels(plain, CpuFeatures{});
  std::vector<CpuFeatures> paths = {CpuFeatures{true, true, true}};
  if (ProcessorHasAvx2()) paths.push_back(CpuFeatures{true, true, true, true});
  constexpr int32_t kWidth = 4093;  // leaves a partial step on every path
  constexpr int32_t kColours = 1 << 24;
  std::vector<uint8_t> bgrx(4 * kWidth), plainBgrx(4 * kWidth), pathBgrx(4 * kWidth);
  std::vector<uint8_t> planes[3], plainPlanes[3], pathPlanes[3];
  for (int p = 0; p < 3; ++p) {
    planes[p].resize(2 * kWidth);  // a value in each little-endian 16-bit word
    plainPlanes[p].resize(2 * kWidth);
    pathPlanes[p].resize(2 * kWidth);
  }
  for (const CpuFeatures& cpu : paths) {
    SCOPED_TRACE(cpu.avx2 ? "AVX2" : "SSE2");
    ChromaShiftKernels path{};
    InitChromaShiftKernels(path, cpu);
    for (int32_t first = 0; first < kColours; first += kWidth) {
      const int32_t width = first + kWidth <= kColours ? kWidth : kColours - first;
      for (int32_t x = 0; x < width; ++x) {
        const auto v = static_cast<uint32_t>(first + x);
        for (int p = 0; p < 3; ++p) {
          bgrx[4 * x + p] = static_cast<uint8_t>(v >> (8 * p));
          planes[p][2 * x] = static_cast<uint8_t>(v >> (8 * p));
        }
        bgrx[4 * x + 3] = static_cast<uint8_t>(v * 7);
      }
      plain.toYcc(*tables, bgrx.data(), plainPlanes[0].data(), plainPlanes[1].data(),
                  plainPlanes[2].data(), width);
      path.toYcc(*tables, bgrx.data(), pathPlanes[0].data(), pathPlanes[1].data(),
                 pathPlanes[2].data(), width);
      for (int p = 0; p < 3; ++p) ASSERT_EQ(pathPlanes[p], plainPlanes[p]) << "to YCbCr, " << first;
      plain.toBgrx(*tables, planes[0].data(), planes[1].data(), planes[2].data(), plainBgrx.data(),
                   width);
      path.toBgrx(*tables, planes[0].data(), planes[1].data(), planes[2].data(), pathBgrx.data(),
                  width);
      ASSERT_EQ(pathBgrx, plainBgrx) << "to RGB, " << first;
    }
  }
}

}  // namespace
