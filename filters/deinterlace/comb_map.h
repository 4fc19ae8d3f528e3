// Combing maps, shared by Smart Deinterlace and IVTC: the comb test that marks a pixel whose row
// stands out from both neighbouring rows, and the cleaning that drops isolated marks and grows
// what is left into blocks.
//
// A map holds one byte per pixel, 0 or 1, in rows of `stride` bytes; CombMapStride gives the
// stride both filters use. Marks are made row by row with the comb test; FilterCombMap then
// cleans and grows the whole map in place.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes per map row for a picture `width` pixels wide: the width rounded up to a multiple of 4,
// plus 4, so that the cleaning can read a little past the last pixel.
constexpr int32_t CombMapStride(int32_t width) { return ((width + 3) & ~3) + 4; }

// The comb test on one byte: `middle` is a strict maximum or minimum between `above` and
// `below`, away from both by more than `threshold`.
inline bool CombedByte(uint8_t above, uint8_t middle, uint8_t below, uint8_t threshold) {
  return (middle > above) == (middle > below) &&
         (middle > above ? middle - above : above - middle) > threshold &&
         (middle > below ? middle - below : below - middle) > threshold;
}

// Marks map[x] = 1 where pixel x of `middle` (32-bit B, G, R, X) is combed in at least one of
// its three colour bytes, else 0. The fourth byte is never tested.
void MarkCombedRgb32(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                     const uint8_t* below, int32_t pixels, uint8_t threshold);
// The same marks with SSE2 (comb_map_sse2.cpp) and AVX2 (comb_map_avx2.cpp), for processors
// that have them.
void MarkCombedRgb32Sse2(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                         const uint8_t* below, int32_t pixels, uint8_t threshold);
void MarkCombedRgb32Avx2(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                         const uint8_t* below, int32_t pixels, uint8_t threshold);
// The same on one byte per pixel taken `step` bytes apart (for example the lumas of a packed
// 4:2:2 row with step 2).
void MarkCombedBytes(uint8_t* map, const uint8_t* above, const uint8_t* middle,
                     const uint8_t* below, int32_t pixels, int32_t step, uint8_t threshold);

// Cleaning: `clean` (width x height, every row cleared) is 1 where `raw` is 1 and at least 10 of
// the 25 raw entries of the 5 x 5 square centred there are 1, on rows and columns at least two
// away from every edge; 0 elsewhere.
void CleanCombMap(const uint8_t* raw, uint8_t* clean, int32_t width, int32_t height,
                  int32_t stride);
// Growth: `grown` is cleared, then every 1 of `clean` at (x, y) sets the block of rows y-2 to
// y+2 and columns x-1 to x+2 that lie inside the picture.
void GrowCombMap(const uint8_t* clean, uint8_t* grown, int32_t width, int32_t height,
                 int32_t stride);

// Both steps: `map` goes in raw and comes out cleaned and grown; `work` is a second map of the
// same size that holds the cleaned map in between.
void FilterCombMap(uint8_t* map, uint8_t* work, int32_t width, int32_t height, int32_t stride);
