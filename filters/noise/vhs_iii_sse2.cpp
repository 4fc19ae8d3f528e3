// Vector routines of VHS III, eight 16-bit samples per register (four on the narrower RGB
// path). Table values are looked up per pixel and added with saturating 16-bit arithmetic,
// which never saturates for samples in range. The weighted means divide in single precision,
// by a multiply with the reciprocal: the lifted sums are exact there, and moved half a step up
// they stay further from the next whole number than the rounding can reach, so truncation
// gives the same floor as the division table.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "filters/noise/vhs_iii_kernels.h"

namespace {

inline __m128i Load(const int16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The three table values of `count` (4 or 8) B, G, R, X pixels, and 16·B and 16·R.
struct RgbTerms {
  __m128i red, green, blue, blue16, red16;
};
inline RgbTerms TermsOf(const uint8_t* p, int count, const VhsIIITables& t) {
  alignas(16) int16_t r[8] = {}, g[8] = {}, b[8] = {}, b16[8] = {}, r16[8] = {};
  for (int i = 0; i < count; ++i) {
    r[i] = t.red[p[4 * i + 2]];
    g[i] = t.green[p[4 * i + 1]];
    b[i] = t.blue[p[4 * i]];
    b16[i] = static_cast<int16_t>(16 * p[4 * i]);
    r16[i] = static_cast<int16_t>(16 * p[4 * i + 2]);
  }
  auto load = [](const int16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
  return {load(r), load(g), load(b), load(b16), load(r16)};
}

template <int kCount>
void RgbIn(const uint8_t* source, int16_t* y, int16_t* u, int16_t* v, int32_t n,
           const VhsIIITables& t) {
  int32_t x = 0;
  for (; x + kCount <= n; x += kCount) {
    const RgbTerms terms = TermsOf(source + 4 * x, kCount, t);
    const __m128i luma = _mm_adds_epi16(_mm_adds_epi16(terms.red, terms.green), terms.blue);
    const __m128i du = _mm_subs_epi16(terms.blue16, luma);
    const __m128i dv = _mm_subs_epi16(terms.red16, luma);
    if (kCount == 8) {
      Store(y + x, luma);
      Store(u + x, du);
      Store(v + x, dv);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y + x), luma);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x), du);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x), dv);
    }
  }
  if (x < n) VhsRgbInRow(source + 4 * x, y + x, u + x, v + x, n - x, t);
}

template <int kCount>
void RgbOut(const int16_t* y, const int16_t* u, const int16_t* v, uint8_t* destination, int32_t n,
            const VhsIIITables& t) {
  const __m128i eight = _mm_set1_epi16(8), zero = _mm_setzero_si128();
  const __m128i largest = _mm_set1_epi16(kVhsLargestSample);
  int32_t x = 0;
  for (; x + kCount <= n; x += kCount) {
    alignas(16) int16_t gv[8] = {}, gu[8] = {};
    for (int i = 0; i < kCount; ++i) {
      gv[i] = t.greenFromV[v[x + i] + kVhsLargestSample];
      gu[i] = t.greenFromU[u[x + i] + kVhsLargestSample];
    }
    __m128i ly, lu, lv;
    if (kCount == 8) {
      ly = Load(y + x);
      lu = Load(u + x);
      lv = Load(v + x);
    } else {
      ly = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x));
      lu = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x));
      lv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x));
    }
    const __m128i luma = _mm_adds_epi16(ly, eight);
    auto component = [&](__m128i sum) {
      return _mm_srai_epi16(_mm_min_epi16(_mm_max_epi16(sum, zero), largest), 4);
    };
    const __m128i green = component(
        _mm_adds_epi16(_mm_adds_epi16(luma, _mm_load_si128(reinterpret_cast<const __m128i*>(gv))),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(gu))));
    const __m128i blue = component(_mm_adds_epi16(luma, lu));
    const __m128i red = component(_mm_adds_epi16(luma, lv));
    // Words B | G << 8 and R | 0 << 8, then interleaved into B, G, R, 0 pixels.
    const __m128i bg = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    const __m128i low = _mm_unpacklo_epi16(bg, red);
    uint8_t* out = destination + 4 * x;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    if (kCount == 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg, red));
  }
  if (x < n) VhsRgbOutRow(y + x, u + x, v + x, destination + 4 * x, n - x, t);
}

// ---- YCbCr planes ----------------------------------------------------------------------

void PlaneInSse2(const uint8_t* source, int16_t* samples, int32_t n, bool chroma) {
  const __m128i centre = _mm_set1_epi16(chroma ? 128 : 0), zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
    Store(samples + x, _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(bytes, zero), centre), 4));
    Store(samples + x + 8,
          _mm_slli_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(bytes, zero), centre), 4));
  }
  if (x < n) VhsPlaneInRow(source + x, samples + x, n - x, chroma);
}

// (s + 8) >> 4, plus 128 for chrominance, limited to the video range; the bytes saturate to
// 0 … 255 first, inside which the range's bounds lie.
void PlaneOutSse2(const int16_t* samples, uint8_t* destination, int32_t n, bool chroma) {
  const __m128i lift = _mm_set1_epi16(chroma ? 128 : 0), eight = _mm_set1_epi16(8);
  const __m128i low = _mm_set1_epi8(16);
  const __m128i high = _mm_set1_epi8(static_cast<char>(chroma ? 240 : 235));
  auto bytesOf = [&](__m128i v) {
    return _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(v, eight), 4), lift);
  };
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i packed =
        _mm_packus_epi16(bytesOf(Load(samples + x)), bytesOf(Load(samples + x + 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x),
                     _mm_min_epu8(_mm_max_epu8(packed, low), high));
  }
  if (x < n) VhsPlaneOutRow(samples + x, destination + x, n - x, chroma);
}

// ---- Noise filters ----------------------------------------------------------------------

inline __m128i Abs(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Levels as 16-bit lanes: differences never pass ±16320, so larger levels are all alike.
inline __m128i LevelLanes(int32_t level) {
  return _mm_set1_epi16(static_cast<int16_t>(std::min<int32_t>(level, 32767)));
}

struct Lanes {
  __m128i level1, level2, past, future, both;  // rule masks: all ones where a rule may be used
  __m128 reciprocal;                           // 1 / 2·D
  __m128i halfDivisor;                         // D + 2·D·16384, the rounding and the lift
  int16_t weight;
};

inline Lanes LanesOf(const VhsNoiseParams& p) {
  const int32_t d = p.weight + 3;
  return {LevelLanes(p.levels.level1),
          LevelLanes(p.levels.level2),
          _mm_set1_epi16(p.rules.past ? -1 : 0),
          _mm_set1_epi16(p.rules.future ? -1 : 0),
          _mm_set1_epi16(p.rules.bothSides ? -1 : 0),
          _mm_set1_ps(1.0f / static_cast<float>(2 * d)),
          _mm_set1_epi32(d + 2 * d * 16384),
          static_cast<int16_t>(p.weight)};
}

// All ones where the centre is quiet against x1 and x2.
inline __m128i Quiet(__m128i c, __m128i x1, __m128i x2, const Lanes& l) {
  const __m128i d1 = _mm_sub_epi16(c, x1), d2 = _mm_sub_epi16(c, x2);
  const __m128i loud = _mm_or_si128(
      _mm_or_si128(_mm_cmpgt_epi16(Abs(d1), l.level1), _mm_cmpgt_epi16(Abs(d2), l.level1)),
      _mm_cmpgt_epi16(Abs(_mm_add_epi16(d1, d2)), l.level2));
  return _mm_andnot_si128(loud, _mm_set1_epi16(-1));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// ⌊S / D + 1/2⌋ of four 32-bit sums: ⌊(2S + D + 2D·16384) / 2D⌋ − 16384, all positive. The
// quotient of the lifted sum lies at least 1/2D away from the next whole number above; the
// half added keeps it at least 1/4D above the one below, and the rounding error of the
// reciprocal and the product stays below 1/100.
inline __m128i Quotients(__m128i sums, const Lanes& l) {
  const __m128i lifted = _mm_add_epi32(_mm_add_epi32(sums, sums), l.halfDivisor);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 q = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(lifted), half), l.reciprocal);
  return _mm_sub_epi32(_mm_cvttps_epi32(q), _mm_set1_epi32(16384));
}

// The rules' quiet masks of one component's window.
struct RuleMasks {
  __m128i past, future, both;
};
inline RuleMasks MasksOf(const __m128i (&w)[5], const Lanes& l) {
  return {_mm_and_si128(l.past, Quiet(w[2], w[1], w[0], l)),
          _mm_and_si128(l.future, Quiet(w[2], w[3], w[4], l)),
          _mm_and_si128(l.both, Quiet(w[2], w[1], w[3], l))};
}

// The new values of one component under the first rule whose mask holds.
inline __m128i NewValues(const __m128i (&w)[5], __m128i z, const RuleMasks& m, const Lanes& l) {
  const __m128i futurePair = _mm_add_epi16(w[3], w[4]);
  const __m128i bothPair = _mm_add_epi16(w[1], w[3]);
  const __m128i pastPair = _mm_add_epi16(w[1], w[0]);
  const __m128i pair = Select(m.past, pastPair, Select(m.future, futurePair, bothPair));
  const __m128i fourth = Select(
      m.past, z, Select(m.future, _mm_srai_epi16(futurePair, 1), _mm_srai_epi16(bothPair, 1)));
  // C + pair fits 16 bits; K · fourth joins it in 32-bit lanes through a multiply-add.
  const __m128i first = _mm_add_epi16(w[2], pair);
  const __m128i weights = _mm_set1_epi32(1 | (static_cast<int32_t>(l.weight) << 16));
  const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(first, fourth), weights);
  const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(first, fourth), weights);
  const __m128i means = _mm_packs_epi32(Quotients(low, l), Quotients(high, l));
  const __m128i any = _mm_or_si128(_mm_or_si128(m.past, m.future), m.both);
  return Select(any, means, w[2]);
}

inline void LoadWindow(const VhsWindowRows& rows, int32_t x, __m128i (&w)[5]) {
  for (int i = 0; i < 5; ++i) w[i] = Load(rows.row[i] + x);
}

VhsWindowRows Offset(VhsWindowRows rows, int32_t x) {
  for (auto& row : rows.row) row += x;
  return rows;
}

void LumaFilterSse2(VhsWindowRows y, int16_t* running, int16_t* out, int32_t n,
                    const VhsNoiseParams& p) {
  const Lanes l = LanesOf(p);
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i w[5];
    LoadWindow(y, x, w);
    const __m128i value = NewValues(w, Load(running + x), MasksOf(w, l), l);
    Store(out + x, value);
    Store(running + x, value);
  }
  if (x < n) VhsLumaFilterRow(Offset(y, x), running + x, out + x, n - x, p);
}

void ChromaFilterSse2(VhsWindowRows u, VhsWindowRows v, int16_t* runningU, int16_t* runningV,
                      int16_t* outU, int16_t* outV, int32_t n, const VhsNoiseParams& p) {
  const Lanes l = LanesOf(p);
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    __m128i wu[5], wv[5];
    LoadWindow(u, x, wu);
    LoadWindow(v, x, wv);
    const RuleMasks mu = MasksOf(wu, l), mv = MasksOf(wv, l);
    // A rule applies only where both U and V are quiet; the first such rule is taken.
    RuleMasks m{_mm_and_si128(mu.past, mv.past), _mm_and_si128(mu.future, mv.future),
                _mm_and_si128(mu.both, mv.both)};
    const __m128i newU = NewValues(wu, Load(runningU + x), m, l);
    const __m128i newV = NewValues(wv, Load(runningV + x), m, l);
    Store(outU + x, newU);
    Store(runningU + x, newU);
    Store(outV + x, newV);
    Store(runningV + x, newV);
  }
  if (x < n)
    VhsChromaFilterRow(Offset(u, x), Offset(v, x), runningU + x, runningV + x, outU + x, outV + x,
                       n - x, p);
}

// ---- Transient improvement --------------------------------------------------------------

// Any of eight positions from x on where a transition starts (either window).
inline bool AnyTransition(const int16_t* s, int32_t x, const VhsDtiParams& p) {
  const __m128i here = Load(s + x);
  const __m128i longStep = Abs(_mm_sub_epi16(Load(s + x + p.size1), here));
  const __m128i shortStep = Abs(_mm_sub_epi16(Load(s + x + p.size2), here));
  auto within = [](__m128i step, int32_t lower, int32_t upper) {
    return _mm_and_si128(_mm_cmpgt_epi16(step, LevelLanes(lower)),
                         _mm_cmpgt_epi16(LevelLanes(upper), step));
  };
  const __m128i any = _mm_or_si128(within(longStep, p.longLower, p.longUpper),
                                   within(shortStep, p.shortLower, p.shortUpper));
  return _mm_movemask_epi8(any) != 0;
}

// Runs of eight samples without a transition start are copied whole; blocks with one, and
// holds, go sample by sample as the plain routine does.
void TransientSse2(const int16_t* s, int16_t* q, int32_t n, const VhsDtiParams& p) {
  if (p.longUpper > 32767 || p.shortUpper > 32767) {
    VhsTransientRow(s, q, n, p);  // levels beyond 16-bit lanes
    return;
  }
  const int32_t tested = n - p.size1;
  int32_t x = 0;
  while (x + 8 <= tested) {
    if (!AnyTransition(s, x, p)) {
      Store(q + x, Load(s + x));
      x += 8;
      continue;
    }
    // The plain routine over this block, starting with no hold.
    const int32_t end = x + 8;
    while (x < end) {
      const int32_t longStep = std::abs(s[x + p.size1] - s[x]);
      const int32_t shortStep = std::abs(s[x + p.size2] - s[x]);
      int32_t window = 0;
      if (p.longLower < longStep && longStep < p.longUpper) {
        window = p.size1;
      } else if (p.shortLower < shortStep && shortStep < p.shortUpper) {
        window = p.size2;
      }
      if (window == 0) {
        q[x] = s[x];
        ++x;
        continue;
      }
      const int16_t held = p.test ? kVhsDtiMarker : s[x];
      const int32_t last = std::min(x + window, tested);
      for (; x < last; ++x) q[x] = held;
    }
  }
  if (x < n) VhsTransientRow(s + x, q + x, n - x, p);
}

}  // namespace

void InitVhsIIIKernelsSse2(VhsIIIKernels& k, const CpuFeatures& cpu) {
  if (cpu.integerSse) {
    k.rgbInBy4 = &RgbIn<4>;
    k.rgbOutBy4 = &RgbOut<4>;
  }
  if (cpu.sse2) {
    k.rgbInBy8 = &RgbIn<8>;
    k.rgbOutBy8 = &RgbOut<8>;
    k.planeIn = &PlaneInSse2;
    k.planeOut = &PlaneOutSse2;
    k.lumaFilter = &LumaFilterSse2;
    k.chromaFilter = &ChromaFilterSse2;
    k.transient = &TransientSse2;
  }
}
