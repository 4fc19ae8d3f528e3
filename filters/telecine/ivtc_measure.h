// IVTC's field measurements on 32-bit analysis pictures (bytes B, G, R, X; walking row 0 is the
// bottom row, even walking rows form the bottom field). Two fields are woven and the woven
// picture's row-to-row differences, masked to steps of 4, are summed overall and where a cleaned
// combing map marks them; fields of neighbouring frames are compared the same way.
//
// Sums are 64-bit: over a large picture three bytes of up to 252 per pixel pass 2^32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/telecine/ivtc_kernels.h"

// One field of an analysis picture: row i is at first + i * pitch (the picture's pitch doubled).
struct FieldRows {
  const uint8_t* first;
  ptrdiff_t pitch;
};

// A field of `picture` (walking row 0 at `bottom`, `pitch` between walking rows): `top` picks
// the odd walking rows; `skip` field rows are left out at the start.
inline FieldRows FieldOf(const uint8_t* bottom, ptrdiff_t pitch, bool top, int32_t skip) {
  return {bottom + pitch * (2 * skip + (top ? 1 : 0)), 2 * pitch};
}

struct WeaveResult {
  uint64_t total = 0;   // colour bytes of the even difference rows
  uint64_t comb = 0;    // colour bytes of every difference pixel the cleaned map marks
  uint64_t bright = 0;  // colour bytes of the difference rows that are >= 128
};

// Work stores of one weave measurement over `fieldRows` rows of `width` pixels per field.
struct WeaveWork {
  uint8_t* difference;  // 2 * fieldRows rows of 4 * width bytes
  uint8_t* map;         // 2 * fieldRows rows of CombMapStride(width) bytes
  uint8_t* cleaned;     // the same size
};

// What the own-field measurement keeps besides the sums; either may be null. The filter keeps
// only the count at 128 of the histogram, which `bright` gives without it.
struct WeaveExtras {
  uint8_t* combPicture;  // 2 * fieldRows rows of 4 * width bytes, packed
  uint32_t* histogram;   // 256 counts: [k] = colour bytes of the difference rows that are >= k
};

// Weaves A0, B0, A1, B1, ... and measures it with combing threshold `threshold`, with the row
// routines of `kernels`.
WeaveResult MeasureWeave(FieldRows a, FieldRows b, int32_t width, int32_t fieldRows,
                         uint8_t threshold, const WeaveWork& work, const WeaveExtras& extras,
                         const IvtcKernels& kernels);

// Sum of |a - b| & 0xFC over the three colour bytes of `rows` rows of `width` pixels.
uint64_t FieldDifference(FieldRows a, FieldRows b, int32_t width, int32_t rows,
                         const IvtcKernels& kernels);

// Rows of each field the measurements cover, and the field rows skipped at each end, for a
// picture `height` rows high with `linesRemoved` rows per field left out (large-frame pictures
// are measured on 480 rows with the count scaled to them).
struct AnalysisWindow {
  int32_t skip;
  int32_t fieldRows;
};
AnalysisWindow WindowFor(int32_t height, uint8_t linesRemoved, bool largeFrame);
