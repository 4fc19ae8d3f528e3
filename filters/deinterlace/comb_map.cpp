#include "filters/deinterlace/comb_map.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kDensity = 10;  // marks out of the 25 of a 5 x 5 square that keep its centre
constexpr int32_t kChunk = 512;   // columns whose vertical sums are kept at once

inline uint8_t* MapRow(uint8_t* map, int32_t stride, int32_t y) {
  return map + static_cast<ptrdiff_t>(stride) * y;
}
inline const uint8_t* MapRow(const uint8_t* map, int32_t stride, int32_t y) {
  return map + static_cast<ptrdiff_t>(stride) * y;
}

}  // namespace

// Branch-free form of CombedByte: both differences beyond the threshold on the same side.
static inline int CombedValue(int above, int middle, int below, int threshold) {
  const int up = middle - above, down = middle - below;
  return ((up > threshold) & (down > threshold)) | ((up < -threshold) & (down < -threshold));
}

void MarkCombedRgb32(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                     const uint8_t* below, int32_t pixels, uint8_t threshold) {
  const int t = threshold;
  for (int32_t x = 0; x < pixels; ++x) {
    const int32_t i = 4 * x;
    map[x] = static_cast<uint8_t>(CombedValue(above[i], middle[i], below[i], t) |
                                  CombedValue(above[i + 1], middle[i + 1], below[i + 1], t) |
                                  CombedValue(above[i + 2], middle[i + 2], below[i + 2], t));
  }
}

void MarkCombedBytes(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                     const uint8_t* below, int32_t pixels, int32_t step, uint8_t threshold) {
  for (int32_t x = 0; x < pixels; ++x) {
    const ptrdiff_t i = static_cast<ptrdiff_t>(step) * x;
    map[x] = CombedByte(above[i], middle[i], below[i], threshold) ? 1 : 0;
  }
}

// Eight map bytes at once in a 64-bit word: map entries are 0 or 1 and the counts stay below
// 26, so bytes never carry into each other.
inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
constexpr uint64_t kBytes01 = 0x0101010101010101ull;
// 1 in every byte of `counts` that is at least kDensity (counts below 128).
inline uint64_t AtLeastDensity(uint64_t counts) {
  return ((counts + (128 - kDensity) * kBytes01) >> 7) & kBytes01;
}

// The 25-entry count is a horizontal sum of five vertical sums of five, kept per column chunk.
void CleanCombMap(const uint8_t* raw, uint8_t* clean, int32_t width, int32_t height,
                  int32_t stride) {
  if (height > 0) std::memset(clean, 0, static_cast<size_t>(stride) * static_cast<size_t>(height));
  uint8_t sums[kChunk + 4 + 8];
  for (int32_t y = 2; y + 2 < height; ++y) {
    const uint8_t* rows[5];
    for (int k = 0; k < 5; ++k) rows[k] = MapRow(raw, stride, y - 2 + k);
    uint8_t* out = MapRow(clean, stride, y);
    for (int32_t begin = 2; begin + 2 < width; begin += kChunk) {
      const int32_t end = std::min(begin + kChunk, width - 2);  // centres [begin, end)
      const int32_t first = begin - 2;                          // sums[i] is column first + i
      const int32_t count = end + 2 - first;
      int32_t i = 0;
      for (; i + 8 <= count; i += 8) {
        const int32_t x = first + i;
        Store8(sums + i, Load8(rows[0] + x) + Load8(rows[1] + x) + Load8(rows[2] + x) +
                             Load8(rows[3] + x) + Load8(rows[4] + x));
      }
      for (; i < count; ++i) {
        const int32_t x = first + i;
        sums[i] =
            static_cast<uint8_t>(rows[0][x] + rows[1][x] + rows[2][x] + rows[3][x] + rows[4][x]);
      }
      int32_t x = begin;
      for (; x + 8 <= end; x += 8) {
        const uint8_t* s = sums + (x - first);
        const uint64_t total = Load8(s - 2) + Load8(s - 1) + Load8(s) + Load8(s + 1) + Load8(s + 2);
        Store8(out + x, Load8(rows[2] + x) & AtLeastDensity(total));
      }
      for (; x < end; ++x) {
        const uint8_t* s = sums + (x - first);
        out[x] = rows[2][x] != 0 && s[-2] + s[-1] + s[0] + s[1] + s[2] >= kDensity ? 1 : 0;
      }
    }
  }
}

// The growth is separable: every column spreads over rows y-2 to y+2, then each 1 of a row
// spreads over columns x-1 to x+2.
void GrowCombMap(const uint8_t* clean, uint8_t* grown, int32_t width, int32_t height,
                 int32_t stride) {
  if (height <= 0 || width <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t top = std::max(0, y - 2), bottom = std::min(height - 1, y + 2);
    uint8_t* out = MapRow(grown, stride, y);
    std::memset(out + width, 0, static_cast<size_t>(stride - width));
    std::memcpy(out, MapRow(clean, stride, top), static_cast<size_t>(width));
    for (int32_t k = top + 1; k <= bottom; ++k) {
      const uint8_t* in = MapRow(clean, stride, k);
      int32_t x = 0;
      for (; x + 8 <= width; x += 8) Store8(out + x, Load8(out + x) | Load8(in + x));
      for (; x < width; ++x) out[x] = static_cast<uint8_t>(out[x] | in[x]);
    }
    // In place, left to right: the entries left of x are carried as they were before being
    // overwritten, the one right of x is still unwritten.
    uint64_t before = 0;  // the previous eight entries as they were
    int32_t x = 0;
    for (; x + 8 < width; x += 8) {
      const uint64_t here = Load8(out + x);
      const uint64_t right = (here >> 8) | (uint64_t{out[x + 8]} << 56);
      Store8(out + x, here | right | (here << 8) | (before >> 56) | (here << 16) | (before >> 48));
      before = here;
    }
    uint8_t left2 = static_cast<uint8_t>(before >> 48), left1 = static_cast<uint8_t>(before >> 56);
    for (; x < width; ++x) {
      const uint8_t here = out[x];
      out[x] = static_cast<uint8_t>(left2 | left1 | here | out[x + 1]);
      left2 = left1;
      left1 = here;
    }
  }
}

void FilterCombMap(uint8_t* map, uint8_t* work, int32_t width, int32_t height, int32_t stride) {
  CleanCombMap(map, work, width, height, stride);
  GrowCombMap(work, map, width, height, stride);
}
