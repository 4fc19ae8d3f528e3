/*
 * Holds the plain C++ row routines of the filter and picks the set of routines that suits the
 * processor. RGB rows pass through the tables into three rows of 16-bit words and back. Packed
 * rows are shifted in place under a four-byte mask that repeats along the row, either one move at
 * a time or two at once from a padded copy. InitChromaShiftKernels fills the table of function
 * pointers through which these routines are reached.
 */
#include "filters/geometry/chroma_shift_kernels.h"

#include <algorithm>
#include <cstring>

namespace {

// Mask byte j % 4, counted from the low end, belongs to row byte j: with 0x0000FF00 only bytes 1,
// 5, 9 and so on are taken.
inline uint8_t Merged(uint8_t kept, uint8_t taken, uint32_t mask, size_t j) {
  const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
  return static_cast<uint8_t>((kept & ~m) | (taken & m));
}

inline uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline void PutWord(uint8_t* p, uint64_t w) { std::memcpy(p, &w, sizeof w); }

// The mask of eight bytes from byte `start` of the row, in a little-endian word.
inline uint64_t MaskWord(uint32_t mask, size_t start) {
  // Rotates the mask so that its low byte belongs to byte `start`: 0x0000FF00 from byte 1 becomes
  // 0x000000FF. A turn of 0 is kept apart because shifting 32 bits by 32 is undefined.
  const auto turn = static_cast<unsigned>(8 * (start % 4));
  const uint32_t turned = turn == 0 ? mask : (mask >> turn) | (mask << (32 - turn));
  return (uint64_t{turned} << 32) | turned;
}

// Eight bytes at a time in a 64-bit word, each word read before it is written over: forwards
// for a move to the left, backwards for one to the right.
void ShiftMasked(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask) {
  // Nothing would stay inside the row, and the subtraction below would wrap. Vacated bytes are not
  // filled here; they keep their old values.
  if (distance >= bytes) return;
  const size_t moved = bytes - distance;
  if (left) {
    const uint64_t m = MaskWord(mask, 0);
    size_t j = 0;
    for (; j + 8 <= moved; j += 8) {
      const uint64_t taken = Word(row + j + distance);
      PutWord(row + j, (Word(row + j) & ~m) | (taken & m));
    }
    for (; j < moved; ++j) row[j] = Merged(row[j], row[j + distance], mask, j);
    return;
  }
  size_t end = bytes;
  // Words are laid from the row's end, so their starts share the remainder of `bytes`: in a
  // 10-byte row the first word starts at byte 2, and 10 % 4 is 2.
  const uint64_t m = MaskWord(mask, bytes % 4);
  for (; end >= distance + 8; end -= 8) {
    const uint64_t taken = Word(row + end - 8 - distance);
    PutWord(row + end - 8, (Word(row + end - 8) & ~m) | (taken & m));
  }
  for (; end > distance; --end)
    row[end - 1] = Merged(row[end - 1], row[end - 1 - distance], mask, end - 1);
}

// A positive offset takes from further right and so moves the plane left. The masks must not
// overlap, or the two taken bytes would be ORed together.
uint8_t MergedTwo(const uint8_t* from, size_t j, ptrdiff_t offsetA, uint32_t maskA,
                  ptrdiff_t offsetB, uint32_t maskB) {
  const auto a = static_cast<uint8_t>(maskA >> (8 * (j % 4)));
  const auto b = static_cast<uint8_t>(maskB >> (8 * (j % 4)));
  const auto at = static_cast<ptrdiff_t>(j);
  return static_cast<uint8_t>((from[at] & ~(a | b)) | (from[at + offsetA] & a) |
                              (from[at + offsetB] & b));
}

// Reads up to the larger offset outside `from` on either side, so that margin must exist. One mask
// word serves the whole loop because 8 is a multiple of the mask's 4 bytes.
void MergeShifted(const uint8_t* from, uint8_t* to, size_t bytes, ptrdiff_t offsetA, uint32_t maskA,
                  ptrdiff_t offsetB, uint32_t maskB) {
  const uint64_t a = MaskWord(maskA, 0), b = MaskWord(maskB, 0);
  size_t j = 0;
  for (; j + 8 <= bytes; j += 8) {
    const uint8_t* at = from + j;
    PutWord(to + j, (Word(at) & ~(a | b)) | (Word(at + offsetA) & a) | (Word(at + offsetB) & b));
  }
  for (; j < bytes; ++j) to[j] = MergedTwo(from, j, offsetA, maskA, offsetB, maskB);
}

inline void PutValue(uint8_t* words, int32_t x, uint8_t value) {
  words[2 * x] = value;
  words[2 * x + 1] = 0;
}

void ShiftTwo(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA, ptrdiff_t offsetB,
              uint32_t maskB, uint8_t fill, uint8_t* scratch) {
  // Moves in opposite directions read both ahead of and behind the byte being written, so no
  // single pass order would do in place without a copy.
  const uint8_t* copy = CopyBetweenFill(row, bytes, offsetA, offsetB, fill, scratch);
  MergeShifted(copy, row, bytes, offsetA, maskA, offsetB, maskB);
}

void ToYccRow(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
              uint8_t* cr, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const Ycc c = ToYcc(tables, bgrx[4 * x], bgrx[4 * x + 1], bgrx[4 * x + 2]);
    PutValue(y, x, c.y);
    PutValue(cb, x, c.cb);
    PutValue(cr, x, c.cr);
  }
}

// Values are 0 to 255: the low byte of each word is the value.
void ToBgrxRow(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
               const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  for (int32_t x = 0; x < width; ++x)
    ToBgrx(tables, {y[2 * x], cb[2 * x], cr[2 * x]}, bgrx + 4 * x);
}

}  // namespace

const uint8_t* CopyBetweenFill(const uint8_t* row, size_t bytes, ptrdiff_t offsetA,
                               ptrdiff_t offsetB, uint8_t fill, uint8_t* scratch) {
  // The larger distance pads both ends, so `scratch` needs bytes + 2 * reach. Offsets 8 and -12 on
  // a 64-byte row give a reach of 12 and use 88 bytes. Vacated samples get their fill from this
  // padding.
  const auto reach =
      static_cast<size_t>(std::max({offsetA, -offsetA, offsetB, -offsetB, ptrdiff_t{0}}));
  uint8_t* copy = scratch + reach;
  std::memset(copy - reach, fill, reach);
  std::memcpy(copy, row, bytes);
  std::memset(copy + bytes, fill, reach);
  return copy;
}

// Later assignments replace the whole set, so AVX2 wins over SSE2 and the plain routines remain
// when neither is reported.
void InitChromaShiftKernels(ChromaShiftKernels& kernels, const CpuFeatures& cpu) {
  kernels = {&ToYccRow, &ToBgrxRow, &ShiftMasked, &ShiftTwo};
  if (cpu.sse2) kernels = {&ToYccRowSse2, &ToBgrxRowSse2, &ShiftMaskedSse2, &ShiftTwoSse2};
  if (cpu.avx2) kernels = {&ToYccRowAvx2, &ToBgrxRowAvx2, &ShiftMaskedAvx2, &ShiftTwoAvx2};
}
