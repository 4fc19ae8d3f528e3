// Vector routine of Chroma Shift: the in-place masked shift of a packed row in 16-byte steps.
#include <emmintrin.h>

#include "filters/geometry/chroma_shift_kernels.h"

namespace {

constexpr size_t kStep = 16;
using Block = __m128i;

inline Block Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const Block*>(p)); }
inline void Store(uint8_t* p, Block v) { _mm_storeu_si128(reinterpret_cast<Block*>(p), v); }

// The mask for a block that starts at byte `start` of the row.
inline Block MaskAt(uint32_t mask, size_t start) {
  const auto turn = static_cast<unsigned>(8 * (start % 4));
  const uint32_t turned = turn == 0 ? mask : (mask >> turn) | (mask << (32 - turn));
  return _mm_set1_epi32(static_cast<int32_t>(turned));
}

inline Block Merge(Block m, Block kept, Block taken) {
  return _mm_or_si128(_mm_andnot_si128(m, kept), _mm_and_si128(m, taken));
}

inline uint8_t Merged(uint8_t kept, uint8_t taken, uint32_t mask, size_t j) {
  const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
  return static_cast<uint8_t>((kept & ~m) | (taken & m));
}

}  // namespace

// A step reads both its blocks before it writes; the bytes it takes from lie ahead of (left) or
// behind (right) every byte written so far. The last, partial step is a whole block overlapping
// the one before it, read before anything was written.
void ShiftMaskedSse2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask) {
  if (distance >= bytes) return;
  const size_t moved = bytes - distance;
  if (moved < kStep) {
    if (left) {
      for (size_t j = 0; j < moved; ++j) row[j] = Merged(row[j], row[j + distance], mask, j);
    } else {
      for (size_t j = bytes; j-- > distance;) row[j] = Merged(row[j], row[j - distance], mask, j);
    }
    return;
  }
  if (left) {
    const size_t last = moved - kStep;
    const Block lastMask = MaskAt(mask, last);
    const Block lastKept = Load(row + last), lastTaken = Load(row + last + distance);
    const Block m = MaskAt(mask, 0);
    for (size_t j = 0; j < last; j += kStep)
      Store(row + j, Merge(m, Load(row + j), Load(row + j + distance)));
    Store(row + last, Merge(lastMask, lastKept, lastTaken));
    return;
  }
  const Block firstMask = MaskAt(mask, distance);
  const Block firstKept = Load(row + distance), firstTaken = Load(row);
  const Block m = MaskAt(mask, bytes - kStep);
  for (size_t end = bytes; end > distance + kStep; end -= kStep)
    Store(row + end - kStep, Merge(m, Load(row + end - kStep), Load(row + end - kStep - distance)));
  Store(row + distance, Merge(firstMask, firstKept, firstTaken));
}
