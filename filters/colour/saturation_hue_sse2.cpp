#include <emmintrin.h>

#include "filters/colour/saturation_kernels.h"

namespace {

// Half a step for the rounding, and 128 (in 1/2^13 units) that moves the output back around
// the middle of the byte range.
constexpr int32_t kRounding = 4096 + (128 << 13);

// One output of the integer rotation for four (p, q) pairs held as 16-bit pairs: both
// coefficient halves by multiply-add, shifted as the scalar form does.
struct Turn {
  Turn(const int16_t* high, const int16_t* low)
      : upper(_mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(high[0]) |
                                                  (static_cast<uint32_t>(high[1]) << 16)))),
        lower(_mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(low[0]) |
                                                  (static_cast<uint32_t>(low[1]) << 16)))) {}
  __m128i Apply(__m128i pairs) const {
    const __m128i fine = _mm_srai_epi32(_mm_madd_epi16(pairs, lower), 15);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, upper), fine);
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kRounding)), 13);
  }
  __m128i upper, lower;
};

// 16 outputs from their four groups, moved to bytes and clamped there: the saturating packs keep
// every value beyond the bounds beyond them.
inline __m128i Bytes(__m128i a, __m128i b, __m128i c, __m128i d, __m128i lowest, __m128i highest) {
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  return _mm_min_epu8(_mm_max_epu8(bytes, lowest), highest);
}

struct Block {
  __m128i cb, cr;
};

struct Rotation {
  explicit Rotation(const HueTurn& turn)
      : cb(turn.cbHigh, turn.cbLow),
        cr(turn.crHigh, turn.crLow),
        lowest(_mm_set1_epi8(static_cast<char>(turn.low))),
        highest(_mm_set1_epi8(static_cast<char>(turn.high))) {}

  // 16 pairs: the bytes interleaved, widened and less 128, as (p, q) pairs.
  Block Apply(__m128i cbIn, __m128i crIn) const {
    const __m128i zero = _mm_setzero_si128(), middle = _mm_set1_epi16(128);
    const __m128i first = _mm_unpacklo_epi8(cbIn, crIn), second = _mm_unpackhi_epi8(cbIn, crIn);
    const __m128i pairs[4] = {_mm_sub_epi16(_mm_unpacklo_epi8(first, zero), middle),
                              _mm_sub_epi16(_mm_unpackhi_epi8(first, zero), middle),
                              _mm_sub_epi16(_mm_unpacklo_epi8(second, zero), middle),
                              _mm_sub_epi16(_mm_unpackhi_epi8(second, zero), middle)};
    return {Bytes(cb.Apply(pairs[0]), cb.Apply(pairs[1]), cb.Apply(pairs[2]), cb.Apply(pairs[3]),
                  lowest, highest),
            Bytes(cr.Apply(pairs[0]), cr.Apply(pairs[1]), cr.Apply(pairs[2]), cr.Apply(pairs[3]),
                  lowest, highest)};
  }
  Turn cb, cr;
  __m128i lowest, highest;
};

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void SaturationTurnHueRowSse2(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                              int32_t n, const SaturationTables& tables) {
  if (!tables.hueTurn.exact || n < 16) {
    SaturationTurnHueRow(cb, cr, cbOut, crOut, n, tables);
    return;
  }
  const Rotation rotation(tables.hueTurn);
  // The last block is turned before anything is written and stored last, overlapping the one
  // before it, so that rows turned in place need no pair loop.
  const int32_t last = n - 16;
  const Block lastOut = rotation.Apply(Load(cb + last), Load(cr + last));
  for (int32_t x = 0; x < last; x += 16) {
    const Block out = rotation.Apply(Load(cb + x), Load(cr + x));
    Store(cbOut + x, out.cb);
    Store(crOut + x, out.cr);
  }
  Store(cbOut + last, lastOut.cb);
  Store(crOut + last, lastOut.cr);
}
