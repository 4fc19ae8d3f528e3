#include <emmintrin.h>

#include "filters/colour/saturation_kernels.h"

namespace {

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
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(4096)), 13);
  }
  __m128i upper, lower;
};

// 16 outputs from their four groups, clamped around 128 and moved back to bytes.
inline __m128i Bytes(__m128i a, __m128i b, __m128i c, __m128i d, __m128i lowest, __m128i highest) {
  const __m128i first = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), lowest), highest);
  const __m128i second = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(c, d), lowest), highest);
  return _mm_xor_si128(_mm_packs_epi16(first, second), _mm_set1_epi8(-128));
}

struct Block {
  __m128i cb, cr;
};

struct Rotation {
  explicit Rotation(const HueTurn& turn)
      : cb(turn.cbHigh, turn.cbLow),
        cr(turn.crHigh, turn.crLow),
        lowest(_mm_set1_epi16(static_cast<int16_t>(turn.low - 128))),
        highest(_mm_set1_epi16(static_cast<int16_t>(turn.high - 128))) {}

  // 16 pairs: the bytes less 128, interleaved and widened with their signs to (p, q) pairs.
  Block Apply(__m128i cbIn, __m128i crIn) const {
    const __m128i flip = _mm_set1_epi8(-128);
    const __m128i p = _mm_xor_si128(cbIn, flip), q = _mm_xor_si128(crIn, flip);
    const __m128i first = _mm_unpacklo_epi8(p, q), second = _mm_unpackhi_epi8(p, q);
    const __m128i pairs[4] = {_mm_srai_epi16(_mm_unpacklo_epi8(first, first), 8),
                              _mm_srai_epi16(_mm_unpackhi_epi8(first, first), 8),
                              _mm_srai_epi16(_mm_unpacklo_epi8(second, second), 8),
                              _mm_srai_epi16(_mm_unpackhi_epi8(second, second), 8)};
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
