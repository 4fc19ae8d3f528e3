// The vector RGB routines of Sat/Hue/Bright/Contr against the plain ones: random rows of every
// width from 1 to 67 at odd offsets, with tables from ordinary and out-of-range settings; the
// hue turns against the whole hue table.
#include "filters/colour/saturation_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// Offsets go up to 7, so the row keeps at least 25 random bytes behind it and 32 in front. A stray
// write lands in those bytes and shows up in the comparison.
constexpr int32_t kMargin = 32;
// The SSE2 path, and the AVX2 one where this processor runs it.
const CpuFeatures kVectorPaths[] = {
    {.mmx = true, .integerSse = true, .sse2 = true},
    {.mmx = true, .integerSse = true, .sse2 = true, .avx2 = ProcessorHasAvx2()}};
using RowRoutine = void (*)(const uint8_t*, uint8_t*, int32_t, const SaturationTables&);

// Pairs one slot of the kernel table with its plain twin. pick reads the slot after the table has
// been filled for a processor, so the same list serves both vector paths.
struct Routine {
  const char* name;
  RowRoutine (*pick)(const SaturationKernels&);
  RowRoutine plain;
};
const Routine kRoutines[] = {
    {"rgbColourPairs", [](const SaturationKernels& k) { return k.rgbColourPairs; },
     SaturationRgbColourRow},
    {"rgbGrey", [](const SaturationKernels& k) { return k.rgbGrey; }, SaturationRgbGreyRow},
};

TEST(SaturationKernels, VectorRowsMatchThePlainRows) {
  // Moves from the defaults through ordinary values to ones far beyond a byte's range, so that
  // clamping in the tables and saturation in the vector arithmetic have to agree. Hue stays 0
  // here; turned hues have their own test below.
  const SaturationSettings settings[] = {
      {},
      {.saturation = 35, .hue = 0, .brightness = -12, .contrast = 18},
      {.saturation = -100, .hue = 0, .brightness = 255, .contrast = 100},
      {.saturation = 100, .hue = 0, .brightness = -255, .contrast = -100},
      {.saturation = 400, .hue = 0, .brightness = 255, .contrast = 250},
      {.saturation = -32768, .hue = 0, .brightness = 32767, .contrast = -32768},
      {.saturation = 0, .hue = 0, .brightness = 30, .contrast = 100, .blackAndWhite = true},
  };
  auto tables = std::make_unique<SaturationTables>();
  // A fixed seed gives the same rows on every run, so a reported width and offset can be
  // reproduced.
  std::mt19937 random(5);
  for (const CpuFeatures cpu : kVectorPaths) {
    // Without AVX2 the second entry of kVectorPaths carries the same flags as the first, so the
    // loop then checks the SSE2 selection again on fresh random rows.
    SaturationKernels kernels{};
    InitSaturationKernels(kernels, cpu);
    for (const SaturationSettings& setting : settings) {
      BuildSaturationTables(setting, *tables, false);
      for (const Routine& routine : kRoutines) {
        const RowRoutine tested = routine.pick(kernels);
        // When the table hands back the plain routine there is nothing to compare, since it would
        // only be tested against itself.
        if (tested == routine.plain) continue;
        for (int32_t n = 1; n <= 67; ++n) {
          for (int32_t offset : {0, 1, 3, 7}) {
            // n counts pixels of four bytes. At n = 67 the row is 268 bytes and each buffer 332
            // with both margins.
            std::vector<uint8_t> source(4 * n + 2 * kMargin), out(source.size()),
                want(source.size());
            for (auto& byte : source) byte = static_cast<uint8_t>(random());
            for (auto& byte : out) byte = static_cast<uint8_t>(random());
            // want starts as a copy of out, margins included. The two buffers can then be compared
            // whole, which checks the pixels and the bytes around them in one step.
            want = out;
            const std::vector<uint8_t> input = source;
            tested(source.data() + kMargin + offset, out.data() + kMargin + offset, n, *tables);
            routine.plain(source.data() + kMargin + offset, want.data() + kMargin + offset, n,
                          *tables);
            ASSERT_EQ(out, want) << routine.name << " width " << n << " offset " << offset;
            // The source is compared with its margins too, so a write just before or after the
            // input row is also caught.
            ASSERT_EQ(source, input) << routine.name << " wrote its input";
          }
        }
      }
    }
  }
}

// With source and destination the same, a vector routine must load a block before storing over it.
// It also must not finish a row by redoing an overlapping last block, as those pixels would be
// converted twice.
TEST(SaturationKernels, InPlaceRowsMatchThePlainRows) {
  auto tables = std::make_unique<SaturationTables>();
  BuildSaturationTables({.saturation = 60, .hue = 0, .brightness = 9, .contrast = -20}, *tables,
                        false);
  std::mt19937 random(11);
  for (const CpuFeatures cpu : kVectorPaths) {
    SaturationKernels kernels{};
    InitSaturationKernels(kernels, cpu);
    for (int32_t n = 1; n <= 67; ++n) {
      // The buffer is exactly 4 * n bytes with no margin, so the routine has to stay within the
      // row for reads as well as writes.
      std::vector<uint8_t> row(4 * n);
      for (auto& byte : row) byte = static_cast<uint8_t>(random());
      std::vector<uint8_t> want(row.size());
      // The plain result has to be taken first, into a separate buffer, because the next call
      // overwrites the pixels it is made from.
      SaturationRgbColourRow(row.data(), want.data(), n, *tables);
      kernels.rgbColourPairs(row.data(), row.data(), n, *tables);
      ASSERT_EQ(row, want) << "width " << n;
    }
  }
}

TEST(SaturationKernels, VectorByteMapsMatchTheTables) {
  // Settings inside and outside the range where the steps are exact (the vector routine then
  // takes the tables itself).
  const SaturationSettings settings[] = {
      {},
      {.saturation = 0, .hue = 0, .brightness = 0, .contrast = 0, .fullRange = true},
      {.saturation = 40, .hue = 0, .brightness = -30, .contrast = 25},
      {.saturation = -100, .hue = 0, .brightness = 255, .contrast = -100, .fullRange = true},
      {.saturation = 157, .hue = 0, .brightness = -255, .contrast = 157},
      {.saturation = 300, .hue = 0, .brightness = 90, .contrast = 200},
      {.saturation = -300, .hue = 0, .brightness = 0, .contrast = -250},
      {.saturation = 20, .hue = 0, .brightness = 10, .contrast = 60, .blackAndWhite = true},
  };
  auto tables = std::make_unique<SaturationTables>();
  std::mt19937 random(13);
  for (const CpuFeatures cpu : kVectorPaths) {
    SaturationKernels kernels{};
    InitSaturationKernels(kernels, cpu);
    for (const SaturationSettings& setting : settings) {
      BuildSaturationTables(setting, *tables, false);
      // Formed only after the tables are built for this setting. packed gives luma and chroma
      // separate steps and maps, while plane repeats the chroma ones in both places, so that every
      // byte gets the same mapping.
      const ByteMaps packed{tables->luma, tables->chroma, tables->lumaMap, tables->chromaMap};
      const ByteMaps plane{tables->chroma, tables->chroma, tables->chromaMap, tables->chromaMap};
      for (const ByteMaps& maps : {packed, plane}) {
        for (int32_t n = 1; n <= 67; ++n) {
          for (int32_t offset : {0, 1, 5}) {
            // Here n counts bytes, not pixels, so the widths 1 to 67 include rows that end in the
            // middle of a pixel or of a luma and chroma pair.
            std::vector<uint8_t> source(n + 2 * kMargin), out(source.size());
            for (auto& byte : source) byte = static_cast<uint8_t>(random());
            for (auto& byte : out) byte = static_cast<uint8_t>(random());
            std::vector<uint8_t> want = out;
            const std::vector<uint8_t> input = source;
            kernels.mapBytes(source.data() + kMargin + offset, out.data() + kMargin + offset, n,
                             maps);
            SaturationMapBytesRow(source.data() + kMargin + offset, want.data() + kMargin + offset,
                                  n, maps);
            ASSERT_EQ(out, want) << "contrast " << setting.contrast << " width " << n;
            ASSERT_EQ(source, input);
          }
        }
      }
    }
  }
}

TEST(SaturationKernels, HueTurnsGiveTheTableAtEveryPair) {
  struct Case {
    SaturationSettings settings;
    bool exact;  // the integer form is taken, else the lookups
  };
  // The last two cases expect the lookups and the others the integer form, so both ways of turning
  // the hue are run and held to the same table.
  const Case cases[] = {
      {{.saturation = 30, .hue = 40, .brightness = 10, .contrast = 20}, true},
      {{.saturation = -45, .hue = -123, .fullRange = true}, true},
      {{.saturation = -100, .hue = 77}, true},
      {{.saturation = 100, .hue = -300, .fullRange = true}, true},
      {{.saturation = 30, .hue = 180}, false},
      {{.saturation = 400, .hue = 20}, false},
  };
  auto tables = std::make_unique<SaturationTables>();
  // Every (Cb, Cr) pair once, in one row.
  std::vector<uint8_t> cb(65536), cr(65536);
  // The index is Cb * 256 + Cr, the order in which tables->hue is read below. For example i = 4660
  // gives Cb 18 and Cr 52.
  for (int32_t i = 0; i < 65536; ++i) {
    cb[static_cast<size_t>(i)] = static_cast<uint8_t>(i >> 8);
    cr[static_cast<size_t>(i)] = static_cast<uint8_t>(i & 0xFF);
  }
  for (const Case& c : cases) {
    // The other tests pass false as the last argument. This one passes true and then reads the hue
    // table and hueTurn.
    BuildSaturationTables(c.settings, *tables, true);
    // A failure here does not end the test, so the outputs are still compared when the other form
    // was chosen.
    EXPECT_EQ(tables->hueTurn.exact, c.exact) << "hue " << c.settings.hue;
    // The empty feature set adds the path without vector flags. No plain twin is called here,
    // because the table itself is the reference for each path.
    for (const CpuFeatures cpu : {CpuFeatures{}, kVectorPaths[0], kVectorPaths[1]}) {
      SaturationKernels kernels{};
      InitSaturationKernels(kernels, cpu);
      std::vector<uint8_t> cbOut(cb.size()), crOut(cr.size()), cbInPlace = cb, crInPlace = cr;
      kernels.turnHue(cb.data(), cr.data(), cbOut.data(), crOut.data(), 65536, *tables);
      // Both planes are overwritten while they are read, so a routine must have both bytes of a
      // pair in hand before it stores either. The copies are made afresh for each processor path.
      kernels.turnHue(cbInPlace.data(), crInPlace.data(), cbInPlace.data(), crInPlace.data(), 65536,
                      *tables);
      for (size_t i = 0; i < cb.size(); ++i) {
        const uint16_t want = tables->hue[i];
        // Joins the two output bytes as the table stores them, Cb in the high byte: 128 and 144
        // give 128 * 256 + 144 = 32912.
        ASSERT_EQ(cbOut[i] * 256 + crOut[i], want) << "hue " << c.settings.hue << " pair " << i;
        ASSERT_EQ(cbInPlace[i] * 256 + crInPlace[i], want)
            << "hue " << c.settings.hue << " in place";
      }
    }
  }
}

}  // namespace
