// The shared comb test and map cleaning, against a brute-force reading of their rules on
// random maps of every small size and on the worked examples.
#include "filters/deinterlace/comb_map.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using Map = std::vector<uint8_t>;

// The rules as stated: a centre survives with at least 10 of its 25; each survivor sets rows
// y-2..y+2 and columns x-1..x+2.
Map ModelFilter(const Map& raw, int32_t w, int32_t h, int32_t stride) {
  Map clean(raw.size(), 0), grown(raw.size(), 0);
  for (int32_t y = 2; y + 2 < h; ++y)
    for (int32_t x = 2; x + 2 < w; ++x) {
      int count = 0;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) count += raw[(y + dy) * stride + x + dx];
      clean[y * stride + x] = raw[y * stride + x] != 0 && count >= 10;
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (clean[y * stride + x] != 0)
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -1; dx <= 2; ++dx) grown[(y + dy) * stride + x + dx] = 1;
  return grown;
}

Map Picture(const Map& map, int32_t w, int32_t h, int32_t stride) {
  Map out;
  for (int32_t y = 0; y < h; ++y) out.insert(out.end(), &map[y * stride], &map[y * stride + w]);
  return out;
}

TEST(CombMap, CleaningAndGrowthFollowTheRulesOnRandomMaps) {
  std::mt19937 random(5);
  for (int32_t h = 1; h <= 12; ++h) {
    for (int32_t w = 1; w <= 23; ++w) {
      for (int density : {20, 45, 70}) {
        const int32_t stride = CombMapStride(w);
        Map raw(static_cast<size_t>(stride) * h, 0);
        for (int32_t y = 1; y + 1 < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            raw[y * stride + x] = (random() % 100) < unsigned(density);
        Map map = raw, work(raw.size(), 0xEE);
        FilterCombMap(map.data(), work.data(), w, h, stride);
        EXPECT_EQ(Picture(map, w, h, stride), Picture(ModelFilter(raw, w, h, stride), w, h, stride))
            << w << "x" << h << " density " << density;
      }
    }
  }
}

// Marks spread over the square of (4, 4) only, so that no other centre sees them all.
TEST(CombMap, NineMarksInASquareAreNotEnoughAndTenAre) {
  const int32_t w = 9, h = 9, stride = CombMapStride(w);
  for (bool tenth : {false, true}) {
    Map map(static_cast<size_t>(stride) * h, 0), work(map.size());
    for (auto [x, y] :
         {std::pair{2, 2}, {6, 2}, {2, 6}, {6, 6}, {4, 2}, {4, 6}, {2, 4}, {6, 4}, {4, 4}})
      map[y * stride + x] = 1;
    if (tenth) map[3 * stride + 3] = 1;
    FilterCombMap(map.data(), work.data(), w, h, stride);
    Map expected(map.size(), 0);
    if (tenth)  // the block of rows 2..6, columns 3..6
      for (int32_t y = 2; y <= 6; ++y)
        for (int32_t x = 3; x <= 6; ++x) expected[y * stride + x] = 1;
    EXPECT_EQ(map, expected) << (tenth ? "ten" : "nine");
  }
}

TEST(CombMap, CombTestNeedsAStrictExtremumBeyondTheThreshold) {
  struct Case {
    uint8_t above, middle, below, threshold;
    bool combed;
  };
  const Case cases[] = {
      {0, 200, 0, 10, true},      {200, 0, 200, 10, true},
      {100, 111, 100, 10, true},  {100, 110, 100, 10, false},  // exactly the threshold
      {100, 111, 111, 10, false},                              // equal to one neighbour
      {0, 100, 200, 10, false},                                // a ramp
      {0, 255, 0, 255, false},    {0, 255, 0, 254, true},
      {5, 5, 5, 0, false},        {4, 5, 4, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombedByte(c.above, c.middle, c.below, c.threshold), c.combed)
        << int(c.above) << " " << int(c.middle) << " " << int(c.below) << " T " << int(c.threshold);
    // Any one of the three colour bytes marks the pixel; the fourth never does.
    for (int byte = 0; byte < 4; ++byte) {
      uint8_t a[4] = {50, 50, 50, 50}, m[4] = {50, 50, 50, 50}, b[4] = {50, 50, 50, 50};
      a[byte] = c.above, m[byte] = c.middle, b[byte] = c.below;
      uint8_t map = 9;
      MarkCombedRgb32(&map, a, m, b, 1, c.threshold);
      EXPECT_EQ(map, byte < 3 && c.combed ? 1 : 0) << "byte " << byte;
    }
    uint8_t lumas[3][2] = {{c.above, 0}, {c.middle, 0}, {c.below, 0}};
    uint8_t map = 9;
    MarkCombedBytes(&map, lumas[0], lumas[1], lumas[2], 1, 2, c.threshold);
    EXPECT_EQ(map, c.combed ? 1 : 0);
  }
}

}  // namespace
