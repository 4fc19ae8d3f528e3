// Eight pixels at a time in 16-bit lanes: the same tests and sums as the plain routines, the
// rounded division as a multiply that gives the table's values, so the bytes are the same.
#include <emmintrin.h>

#include <algorithm>

#include "filters/noise/vhs_kernels.h"

namespace {

// Widens eight bytes to 16-bit lanes, so that differences keep their sign and the weighted sums
// have room.
inline __m128i Load8(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_setzero_si128());
}
// The pack saturates to 0 to 255. The results passed in already lie there, so they come out
// unchanged; eight bytes are written.
inline void Store8(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}
// Each mask lane has to be all ones or all zeros, as the compares give it; any other mask would
// mix bits of both values.
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
// SSE2 has no 16-bit absolute value, so the larger of v and -v is taken. That fails only for
// -32768, far outside the differences formed here.
inline __m128i Abs(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Spreads the row's levels and weight over eight lanes once per row, together with the quiet test
// and the division that use them.
struct Constants {
  __m128i level1, level2, weight, divisor, multiplier;
  explicit Constants(const VhsRow& row) {
    // Differences stay within ±510: larger levels all behave alike.
    level1 = _mm_set1_epi16(static_cast<int16_t>(std::min<int32_t>(row.levels.level1, 1023)));
    level2 = _mm_set1_epi16(static_cast<int16_t>(std::min<int32_t>(row.levels.level2, 1023)));
    weight = _mm_set1_epi16(static_cast<int16_t>(row.weight));
    divisor = _mm_set1_epi16(static_cast<int16_t>(row.weight + 3));
    // The cast keeps all 16 bits, and `Mean` multiplies unsigned, so a multiplier above 32767
    // still counts in full.
    multiplier = _mm_set1_epi16(static_cast<int16_t>(VhsQuotientMultiplier(row.weight + 3)));
  }
  // All ones where the component is not quiet.
  __m128i Loud(__m128i c, __m128i x1, __m128i x2) const {
    const __m128i d1 = _mm_sub_epi16(c, x1), d2 = _mm_sub_epi16(c, x2);
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpgt_epi16(Abs(d1), level1), _mm_cmpgt_epi16(Abs(d2), level1)),
        _mm_cmpgt_epi16(Abs(_mm_add_epi16(d1, d2)), level2));
  }
  // Rounds sum / divisor to the nearest value, halves up, as the high half of (2 · sum + divisor)
  // · multiplier. With K = 1 the divisor is 4, and a sum of 402 gives (804 + 4) / 8 = 101. With K
  // = 8 the largest sum is 11 · 255 = 2805, and 2 · 2805 + 11 = 5621 still fits the lane.
  __m128i Mean(__m128i sum) const {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(sum, sum), divisor), multiplier);
  }
};

// Eight B, G, R results into bytes 0 to 2 of eight pixels, keeping their fourth bytes.
inline void StorePixels(uint8_t* out, __m128i r, __m128i g, __m128i b) {
  // Interleaving bytes gives B G pairs and R 0 pairs; interleaving those as 16-bit units gives B G
  // R 0, whose empty top byte takes the one kept from the output.
  const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
  const __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_setzero_si128());
  const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i* p = reinterpret_cast<__m128i*>(out);
  const __m128i low = _mm_loadu_si128(p), high = _mm_loadu_si128(p + 1);
  _mm_storeu_si128(p, _mm_or_si128(_mm_unpacklo_epi16(bg, r0), _mm_and_si128(low, keep)));
  _mm_storeu_si128(p + 1, _mm_or_si128(_mm_unpackhi_epi16(bg, r0), _mm_and_si128(high, keep)));
}

// Splits sixteen pixels per step into three byte planes. The plain routine finishes from x on,
// which is the whole row when the width is under 16.
void SplitRow(const uint8_t* pixels, uint8_t* r, uint8_t* g, uint8_t* b, int32_t width) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(pixels + 4 * x);
    __m128i v[4];
    for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(p + i);
    auto channel = [&](int shift, uint8_t* to) {
      __m128i c[4];
      for (int i = 0; i < 4; ++i) c[i] = _mm_and_si128(_mm_srli_epi32(v[i], shift), byte);
      // The mask left 0 to 255 in each 32-bit lane, so neither saturating pack alters a value.
      const __m128i packed =
          _mm_packus_epi16(_mm_packs_epi32(c[0], c[1]), _mm_packs_epi32(c[2], c[3]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), packed);
    };
    channel(0, b);
    channel(8, g);
    channel(16, r);
  }
  SplitRgbSpan(pixels, r, g, b, x, width);
}

void BackwardRow(const VhsRow& row) {
  const Constants k(row);
  int32_t x = 0;
  // The last 0 to 7 pixels go to the plain span routine, so no load or store here reaches past the
  // row's width.
  for (; x + 8 <= row.width; x += 8) {
    __m128i c[3], x1[3], x2[3], z[3];
    // Collected over all three components before the result loop starts, because one loud
    // component holds back the other two.
    __m128i loud = _mm_setzero_si128();
    for (int i = 0; i < 3; ++i) {
      c[i] = Load8(row.frame[0][i] + x);
      x1[i] = Load8(row.frame[1][i] + x);
      x2[i] = Load8(row.frame[2][i] + x);
      z[i] = Load8(row.running[i] + x);
      loud = _mm_or_si128(loud, k.Loud(c[i], x1[i], x2[i]));
    }
    __m128i result[3];
    for (int i = 0; i < 3; ++i) {
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(c[i], x1[i]),
                                        _mm_add_epi16(x2[i], _mm_mullo_epi16(k.weight, z[i])));
      const __m128i mean = k.Mean(sum);
      result[i] = Select(loud, c[i], mean);
      // Both candidates are formed for each lane and the mask picks one. The old running values
      // are already in z, so the plane can be overwritten.
      Store8(row.running[i] + x, Select(loud, _mm_srli_epi16(_mm_add_epi16(c[i], x1[i]), 1), mean));
    }
    StorePixels(row.out + 4 * x, result[0], result[1], result[2]);
  }
  VhsBackwardSpan(row, x, row.width);
}

// The differences to the four neighbours are shared by the three pairs; the chosen pair's mean
// is the only one formed.
void CentredRow(const VhsRow& row) {
  const Constants k(row);
  int32_t x = 0;
  for (; x + 8 <= row.width; x += 8) {
    __m128i p2[3], p1[3], c[3], f1[3], f2[3], z[3];
    // One mask per pair, each gathered over all three components; a lane stays zero only if that
    // pair is quiet in R, G and B.
    __m128i pastLoud = _mm_setzero_si128(), futureLoud = pastLoud, bothLoud = pastLoud;
    for (int i = 0; i < 3; ++i) {
      p2[i] = Load8(row.frame[0][i] + x);
      p1[i] = Load8(row.frame[1][i] + x);
      c[i] = Load8(row.frame[2][i] + x);
      f1[i] = Load8(row.frame[3][i] + x);
      f2[i] = Load8(row.frame[4][i] + x);
      z[i] = Load8(row.running[i] + x);
      const __m128i dp1 = _mm_sub_epi16(c[i], p1[i]), dp2 = _mm_sub_epi16(c[i], p2[i]);
      const __m128i df1 = _mm_sub_epi16(c[i], f1[i]), df2 = _mm_sub_epi16(c[i], f2[i]);
      const __m128i loudP1 = _mm_cmpgt_epi16(Abs(dp1), k.level1);
      const __m128i loudF1 = _mm_cmpgt_epi16(Abs(df1), k.level1);
      pastLoud = _mm_or_si128(
          pastLoud, _mm_or_si128(_mm_or_si128(loudP1, _mm_cmpgt_epi16(Abs(dp2), k.level1)),
                                 _mm_cmpgt_epi16(Abs(_mm_add_epi16(dp1, dp2)), k.level2)));
      futureLoud = _mm_or_si128(
          futureLoud, _mm_or_si128(_mm_or_si128(loudF1, _mm_cmpgt_epi16(Abs(df2), k.level1)),
                                   _mm_cmpgt_epi16(Abs(_mm_add_epi16(df1, df2)), k.level2)));
      bothLoud = _mm_or_si128(
          bothLoud, _mm_or_si128(_mm_or_si128(loudP1, loudF1),
                                 _mm_cmpgt_epi16(Abs(_mm_add_epi16(dp1, df1)), k.level2)));
    }
    // Where all three pairs are loud the pixel keeps C; a mean is still computed there and then
    // discarded.
    const __m128i none = _mm_and_si128(pastLoud, _mm_and_si128(futureLoud, bothLoud));
    // The pair of the rule taken: (P1, P2), else (F1, F2), else (P1, F1).
    const __m128i future = _mm_andnot_si128(futureLoud, pastLoud);
    __m128i result[3];
    for (int i = 0; i < 3; ++i) {
      // With levels of 10, K = 1 and P2 = 90, P1 = 140, C = 100, F1 = 104, F2 = 99 in each
      // component, the past is loud and the future quiet. So a = 104 and b = 99, the fourth term
      // is 101, the sum is 404 and the result 101.
      const __m128i a = Select(future, f1[i], p1[i]);
      const __m128i b = Select(pastLoud, Select(future, f2[i], f1[i]), p2[i]);
      const __m128i pair = _mm_add_epi16(a, b);
      const __m128i fourth = Select(pastLoud, _mm_srli_epi16(pair, 1), z[i]);
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(c[i], pair), _mm_mullo_epi16(k.weight, fourth));
      result[i] = Select(none, c[i], k.Mean(sum));
      Store8(row.running[i] + x, result[i]);
    }
    StorePixels(row.out + 4 * x, result[0], result[1], result[2]);
  }
  VhsCentredSpan(row, x, row.width);
}

}  // namespace

// Sets these three entries and leaves the rest of the table alone. The routines don't test the
// processor themselves, so it must have SSE2.
void FillSse2VhsKernels(VhsKernels& kernels) {
  kernels.split = &SplitRow;
  kernels.backward = &BackwardRow;
  kernels.centred = &CentredRow;
}
