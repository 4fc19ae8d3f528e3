// AVX2 twins of the SSE2 noise filters of VHS III, sixteen 16-bit samples per register, with
// the same saturating sums and the same single-precision reciprocal division (see
// vhs_iii_sse2.cpp for why it gives the division table's floor). The unpacks and packs work
// within each 128-bit half, so every sample comes back where it was. No shared inline code is
// used here, lest a copy built with AVX2 serve the other paths.
#include <immintrin.h>

#include "filters/noise/vhs_iii_kernels.h"

namespace {

inline __m256i Load(const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(int16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Levels as 16-bit lanes: differences never pass ±16320, so larger levels are all alike.
inline __m256i LevelLanes(int32_t level) {
  return _mm256_set1_epi16(static_cast<int16_t>(level < 32767 ? level : 32767));
}

struct Lanes {
  __m256i level1, level2, past, future, both;  // rule masks: all ones where a rule may be used
  __m256 reciprocal;                           // 1 / 2·D
  __m256i halfDivisor;                         // D + 2·D·16384, the rounding and the lift
  __m256i weights;                             // 1 and K, for the multiply-add
};

inline Lanes LanesOf(const VhsNoiseParams& p) {
  const int32_t d = p.weight + 3;
  return {LevelLanes(p.levels.level1),
          LevelLanes(p.levels.level2),
          _mm256_set1_epi16(p.rules.past ? -1 : 0),
          _mm256_set1_epi16(p.rules.future ? -1 : 0),
          _mm256_set1_epi16(p.rules.bothSides ? -1 : 0),
          _mm256_set1_ps(1.0f / static_cast<float>(2 * d)),
          _mm256_set1_epi32(d + 2 * d * 16384),
          _mm256_set1_epi32(1 | (static_cast<int32_t>(static_cast<int16_t>(p.weight)) << 16))};
}

// All ones where the centre is quiet against x1 and x2.
inline __m256i Quiet(__m256i c, __m256i x1, __m256i x2, const Lanes& l) {
  const __m256i d1 = _mm256_sub_epi16(c, x1), d2 = _mm256_sub_epi16(c, x2);
  const __m256i loud =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi16(_mm256_abs_epi16(d1), l.level1),
                                      _mm256_cmpgt_epi16(_mm256_abs_epi16(d2), l.level1)),
                      _mm256_cmpgt_epi16(_mm256_abs_epi16(_mm256_add_epi16(d1, d2)), l.level2));
  return _mm256_andnot_si256(loud, _mm256_set1_epi16(-1));
}

inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// ⌊S / D + 1/2⌋ of eight 32-bit sums, as in the SSE2 routine.
inline __m256i Quotients(__m256i sums, const Lanes& l) {
  const __m256i lifted = _mm256_add_epi32(_mm256_add_epi32(sums, sums), l.halfDivisor);
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 q = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(lifted), half), l.reciprocal);
  return _mm256_sub_epi32(_mm256_cvttps_epi32(q), _mm256_set1_epi32(16384));
}

struct RuleMasks {
  __m256i past, future, both;
};
inline RuleMasks MasksOf(const __m256i (&w)[5], const Lanes& l) {
  return {_mm256_and_si256(l.past, Quiet(w[2], w[1], w[0], l)),
          _mm256_and_si256(l.future, Quiet(w[2], w[3], w[4], l)),
          _mm256_and_si256(l.both, Quiet(w[2], w[1], w[3], l))};
}

// The new values of one component under the first rule whose mask holds.
inline __m256i NewValues(const __m256i (&w)[5], __m256i z, const RuleMasks& m, const Lanes& l) {
  const __m256i futurePair = _mm256_add_epi16(w[3], w[4]);
  const __m256i bothPair = _mm256_add_epi16(w[1], w[3]);
  const __m256i pastPair = _mm256_add_epi16(w[1], w[0]);
  const __m256i pair = Select(m.past, pastPair, Select(m.future, futurePair, bothPair));
  const __m256i fourth =
      Select(m.past, z,
             Select(m.future, _mm256_srai_epi16(futurePair, 1), _mm256_srai_epi16(bothPair, 1)));
  const __m256i first = _mm256_add_epi16(w[2], pair);
  const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(first, fourth), l.weights);
  const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(first, fourth), l.weights);
  const __m256i means = _mm256_packs_epi32(Quotients(low, l), Quotients(high, l));
  const __m256i any = _mm256_or_si256(_mm256_or_si256(m.past, m.future), m.both);
  return Select(any, means, w[2]);
}

inline void LoadWindow(const VhsWindowRows& rows, int32_t x, __m256i (&w)[5]) {
  for (int i = 0; i < 5; ++i) w[i] = Load(rows.row[i] + x);
}

VhsWindowRows Offset(VhsWindowRows rows, int32_t x) {
  for (auto& row : rows.row) row += x;
  return rows;
}

// Whole blocks of 16; the plain routine takes what is left.
void LumaFilterAvx2(VhsWindowRows y, int16_t* running, int16_t* out, int32_t n,
                    const VhsNoiseParams& p) {
  const Lanes l = LanesOf(p);
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    __m256i w[5];
    LoadWindow(y, x, w);
    const __m256i value = NewValues(w, Load(running + x), MasksOf(w, l), l);
    Store(out + x, value);
    Store(running + x, value);
  }
  if (x < n) VhsLumaFilterRow(Offset(y, x), running + x, out + x, n - x, p);
}

void ChromaFilterAvx2(VhsWindowRows u, VhsWindowRows v, int16_t* runningU, int16_t* runningV,
                      int16_t* outU, int16_t* outV, int32_t n, const VhsNoiseParams& p) {
  const Lanes l = LanesOf(p);
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    __m256i wu[5], wv[5];
    LoadWindow(u, x, wu);
    LoadWindow(v, x, wv);
    const RuleMasks mu = MasksOf(wu, l), mv = MasksOf(wv, l);
    // A rule applies only where both U and V are quiet; the first such rule is taken.
    const RuleMasks m{_mm256_and_si256(mu.past, mv.past), _mm256_and_si256(mu.future, mv.future),
                      _mm256_and_si256(mu.both, mv.both)};
    const __m256i newU = NewValues(wu, Load(runningU + x), m, l);
    const __m256i newV = NewValues(wv, Load(runningV + x), m, l);
    Store(outU + x, newU);
    Store(runningU + x, newU);
    Store(outV + x, newV);
    Store(runningV + x, newV);
  }
  if (x < n)
    VhsChromaFilterRow(Offset(u, x), Offset(v, x), runningU + x, runningV + x, outU + x, outV + x,
                       n - x, p);
}

}  // namespace

void InitVhsIIIKernelsAvx2(VhsIIIKernels& k, const CpuFeatures& cpu) {
  if (!cpu.avx2) return;
  k.lumaFilter = &LumaFilterAvx2;
  k.chromaFilter = &ChromaFilterAvx2;
}
