#include <immintrin.h>

#include "filters/colour/saturation_kernels.h"

namespace {

// Half a step for the rounding, and 128 (in 1/2^13 units) that moves the output back around
// the middle of the byte range.
constexpr int32_t kRounding = 4096 + (128 << 13);

// The SSE2 routine's integer rotation on 32 pairs: the unpacks and packs stay within each
// 128-bit half, so the bytes come back in their order.
struct Turn {
  Turn(const int16_t* high, const int16_t* low)
      : upper(_mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(high[0]) |
                                                     (static_cast<uint32_t>(high[1]) << 16)))),
        lower(_mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(low[0]) |
                                                     (static_cast<uint32_t>(low[1]) << 16)))) {}
  __m256i Apply(__m256i pairs) const {
    const __m256i fine = _mm256_srai_epi32(_mm256_madd_epi16(pairs, lower), 15);
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pairs, upper), fine);
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kRounding)), 13);
  }
  __m256i upper, lower;
};

// 16 outputs from their four groups, moved to bytes and clamped there: the saturating packs keep
// every value beyond the bounds beyond them.
inline __m256i Bytes(__m256i a, __m256i b, __m256i c, __m256i d, __m256i lowest, __m256i highest) {
  const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
  return _mm256_min_epu8(_mm256_max_epu8(bytes, lowest), highest);
}

struct Block {
  __m256i cb, cr;
};

struct Rotation {
  explicit Rotation(const HueTurn& turn)
      : cb(turn.cbHigh, turn.cbLow),
        cr(turn.crHigh, turn.crLow),
        lowest(_mm256_set1_epi8(static_cast<char>(turn.low))),
        highest(_mm256_set1_epi8(static_cast<char>(turn.high))) {}

  Block Apply(__m256i cbIn, __m256i crIn) const {
    const __m256i zero = _mm256_setzero_si256(), middle = _mm256_set1_epi16(128);
    const __m256i first = _mm256_unpacklo_epi8(cbIn, crIn),
                  second = _mm256_unpackhi_epi8(cbIn, crIn);
    const __m256i pairs[4] = {_mm256_sub_epi16(_mm256_unpacklo_epi8(first, zero), middle),
                              _mm256_sub_epi16(_mm256_unpackhi_epi8(first, zero), middle),
                              _mm256_sub_epi16(_mm256_unpacklo_epi8(second, zero), middle),
                              _mm256_sub_epi16(_mm256_unpackhi_epi8(second, zero), middle)};
    return {Bytes(cb.Apply(pairs[0]), cb.Apply(pairs[1]), cb.Apply(pairs[2]), cb.Apply(pairs[3]),
                  lowest, highest),
            Bytes(cr.Apply(pairs[0]), cr.Apply(pairs[1]), cr.Apply(pairs[2]), cr.Apply(pairs[3]),
                  lowest, highest)};
  }
  Turn cb, cr;
  __m256i lowest, highest;
};

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// 16 pairs through the table itself, each entry read as 32 bits (the table's spare last entry
// covers the final one) and its two bytes sorted out per 128-bit half.
struct Lookup {
  explicit Lookup(const uint16_t* table) : entries(reinterpret_cast<const int*>(table)) {}
  void Apply(__m128i cbIn, __m128i crIn, __m128i& cbOut, __m128i& crOut) const {
    // Per half: the four Cr' bytes, then the four Cb' bytes.
    const __m256i split =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, 1,
                         5, 9, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    auto eight = [&](__m128i indices) {
      const __m256i found = _mm256_i32gather_epi32(entries, _mm256_cvtepu16_epi32(indices), 2);
      return _mm256_castsi256_si128(
          _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(found, split), order));
    };
    // Cr in the low byte, Cb in the high one: the table index.
    const __m128i first = eight(_mm_unpacklo_epi8(crIn, cbIn));
    const __m128i second = eight(_mm_unpackhi_epi8(crIn, cbIn));
    crOut = _mm_unpacklo_epi64(first, second);
    cbOut = _mm_unpackhi_epi64(first, second);
  }
  const int* entries;
};

void LookUpRow(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut, int32_t n,
               const SaturationTables& tables) {
  if (n < 16) {
    SaturationTurnHueRow(cb, cr, cbOut, crOut, n, tables);
    return;
  }
  const Lookup lookup(tables.hue);
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  const int32_t last = n - 16;
  __m128i lastCb, lastCr;
  lookup.Apply(load(cb + last), load(cr + last), lastCb, lastCr);
  for (int32_t x = 0; x < last; x += 16) {
    __m128i outCb, outCr;
    lookup.Apply(load(cb + x), load(cr + x), outCb, outCr);
    store(cbOut + x, outCb);
    store(crOut + x, outCr);
  }
  store(cbOut + last, lastCb);
  store(crOut + last, lastCr);
}

}  // namespace

void SaturationTurnHueRowAvx2(const uint8_t* cb, const uint8_t* cr, uint8_t* cbOut, uint8_t* crOut,
                              int32_t n, const SaturationTables& tables) {
  if (!tables.hueTurn.exact) {
    LookUpRow(cb, cr, cbOut, crOut, n, tables);
    return;
  }
  if (n < 32) {
    SaturationTurnHueRowSse2(cb, cr, cbOut, crOut, n, tables);
    return;
  }
  const Rotation rotation(tables.hueTurn);
  // The last block is turned before anything is written and stored last, as in SSE2.
  const int32_t last = n - 32;
  const Block lastOut = rotation.Apply(Load(cb + last), Load(cr + last));
  for (int32_t x = 0; x < last; x += 32) {
    const Block out = rotation.Apply(Load(cb + x), Load(cr + x));
    Store(cbOut + x, out.cb);
    Store(crOut + x, out.cr);
  }
  Store(cbOut + last, lastOut.cb);
  Store(crOut + last, lastOut.cr);
}
