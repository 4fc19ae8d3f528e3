// AVX2 twins of the SSE2 Yadif row routines, 32 bytes per step. The unpacks and packs work
// within each 128-bit half, so every byte comes back where it was, as in the SSE2 routines.
#include <immintrin.h>

#include "filters/deinterlace/yadif_kernels.h"

namespace {

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m256i AbsDiff(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}
inline __m128i AbsDiff16(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// The block routines may write up to the next multiple of 16 bytes past n: whole 32-byte steps,
// then one 16-byte step for what is left of that.
void AbsDiffBlocks(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  int32_t x = 0;
  for (; x + 16 < n; x += 32) Store(out + x, AbsDiff(Load(a + x), Load(b + x)));
  if (x < n) Store16(out + x, AbsDiff16(Load16(a + x), Load16(b + x)));
}

void AverageBlocks(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  int32_t x = 0;
  for (; x + 16 < n; x += 32) Store(out + x, _mm256_avg_epu8(Load(a + x), Load(b + x)));
  if (x < n) Store16(out + x, _mm_avg_epu8(Load16(a + x), Load16(b + x)));
}

void TemporalBlocks(const uint8_t* a, const uint8_t* b, uint8_t* average, uint8_t* difference,
                    int32_t n) {
  int32_t x = 0;
  for (; x + 16 < n; x += 32) {
    const __m256i p = Load(a + x);
    const __m256i q = Load(b + x);
    Store(average + x, _mm256_avg_epu8(p, q));
    Store(difference + x, AbsDiff(p, q));
  }
  if (x < n) {
    const __m128i p = Load16(a + x);
    const __m128i q = Load16(b + x);
    Store16(average + x, _mm_avg_epu8(p, q));
    Store16(difference + x, AbsDiff16(p, q));
  }
}

// Score of one direction over the three positions around each of 32 bytes, as 16-bit halves.
struct Score {
  __m256i low, high;
};

template <int kStep>
inline Score ScoreOf(const uint8_t* above, const uint8_t* below, int direction) {
  const __m256i zero = _mm256_setzero_si256();
  const uint8_t* t = above - direction * kStep;
  const uint8_t* u = below + direction * kStep;
  const __m256i left = AbsDiff(Load(t - kStep), Load(u - kStep));
  const __m256i centre = AbsDiff(Load(t), Load(u));
  const __m256i right = AbsDiff(Load(t + kStep), Load(u + kStep));
  Score s;
  s.low = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(centre, zero)),
      _mm256_unpacklo_epi8(right, zero));
  s.high = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(centre, zero)),
      _mm256_unpackhi_epi8(right, zero));
  return s;
}

template <int kStep>
inline __m256i MeanOf(const uint8_t* above, const uint8_t* below, int direction) {
  return _mm256_avg_epu8(Load(above - direction * kStep), Load(below + direction * kStep));
}

// Byte mask of a < b.
inline __m256i Less(const Score& a, const Score& b) {
  return _mm256_packs_epi16(_mm256_cmpgt_epi16(b.low, a.low), _mm256_cmpgt_epi16(b.high, a.high));
}

// SP of 32 bytes whose horizontal neighbours are kStep bytes apart: the SSE2 routine's order of
// comparisons, two halves at a time.
template <int kStep>
inline __m256i PredictBlock(const uint8_t* above, const uint8_t* below) {
  const Score s0 = ScoreOf<kStep>(above, below, 0);
  const Score s1 = ScoreOf<kStep>(above, below, 1);
  const __m256i less10Low = _mm256_cmpgt_epi16(s0.low, s1.low);
  const __m256i less10High = _mm256_cmpgt_epi16(s0.high, s1.high);
  const Score s2 = ScoreOf<kStep>(above, below, 2);
  const __m256i less21Low = _mm256_and_si256(less10Low, _mm256_cmpgt_epi16(s1.low, s2.low));
  const __m256i less21High = _mm256_and_si256(less10High, _mm256_cmpgt_epi16(s1.high, s2.high));
  Score best{Select(less10Low, s1.low, s0.low), Select(less10High, s1.high, s0.high)};
  best = Score{Select(less21Low, s2.low, best.low), Select(less21High, s2.high, best.high)};
  __m256i prediction = MeanOf<kStep>(above, below, 0);
  prediction =
      Select(_mm256_packs_epi16(less10Low, less10High), MeanOf<kStep>(above, below, 1), prediction);
  prediction =
      Select(_mm256_packs_epi16(less21Low, less21High), MeanOf<kStep>(above, below, 2), prediction);
  const Score s3 = ScoreOf<kStep>(above, below, -1);
  const __m256i take3 = Less(s3, best);
  const Score s4 = ScoreOf<kStep>(above, below, -2);
  const __m256i take4 = _mm256_and_si256(take3, Less(s4, s3));
  prediction = Select(take3, MeanOf<kStep>(above, below, -1), prediction);
  return Select(take4, MeanOf<kStep>(above, below, -2), prediction);
}

// `odd` tells whether the block starts at an odd byte, which swaps the luma and chroma bytes of
// packed 4:2:2.
template <ComponentLayout kLayout>
inline __m256i PredictLayoutBlock(const uint8_t* above, const uint8_t* below, bool odd) {
  if constexpr (kLayout == ComponentLayout::Bytes) {
    return PredictBlock<1>(above, below);
  } else if constexpr (kLayout == ComponentLayout::Rgb32) {
    return PredictBlock<4>(above, below);
  } else {
    const __m256i evenBytes = _mm256_set1_epi16(0x00FF);
    const bool lumaEven = (kLayout == ComponentLayout::Yuyv) != odd;
    const __m256i luma =
        lumaEven ? evenBytes : _mm256_andnot_si256(evenBytes, _mm256_set1_epi8(-1));
    return Select(luma, PredictBlock<2>(above, below), PredictBlock<4>(above, below));
  }
}

// Rows of 32 bytes or more end with a block that overlaps the one before it; that block is
// computed before anything is stored, so it reads the inputs as they were even when the output
// row is one of them.
template <ComponentLayout kLayout>
void SpatialBlocks(const uint8_t* above, const uint8_t* below, uint8_t* pairs, int32_t pairsStride,
                   uint8_t* out, int32_t n) {
  if (n < 32) {
    SpatialPredictSpan(kLayout, above, below, pairs, pairsStride, out, 0, n);
    return;
  }
  const int32_t tail = n - 32;
  const __m256i last = PredictLayoutBlock<kLayout>(above + tail, below + tail, (tail & 1) != 0);
  for (int32_t x = 0; x < tail; x += 32)
    Store(out + x, PredictLayoutBlock<kLayout>(above + x, below + x, false));
  Store(out + tail, last);
}

inline __m256i EdgeBlock(const uint8_t* a, const uint8_t* b, const uint8_t* f) {
  return _mm256_avg_epu8(_mm256_avg_epu8(Load(a), Load(b)), Load(f));
}

void EdgeBlocks(const uint8_t* a, const uint8_t* b, const uint8_t* f, uint8_t* out, int32_t n) {
  if (n < 32) {
    for (int32_t x = 0; x < n; ++x) {
      const int mean = (a[x] + b[x] + 1) >> 1;
      out[x] = static_cast<uint8_t>((mean + f[x] + 1) >> 1);
    }
    return;
  }
  const int32_t tail = n - 32;
  const __m256i last = EdgeBlock(a + tail, b + tail, f + tail);
  for (int32_t x = 0; x < tail; x += 32) Store(out + x, EdgeBlock(a + x, b + x, f + x));
  Store(out + tail, last);
}

// The band on bytes, as in the SSE2 routine.
inline __m256i ClipBlock(const YadifClipRows& rows, int32_t x) {
  const __m256i d = Load(rows.average + x);
  const __m256i up = Load(rows.up + x);
  const __m256i dn = Load(rows.down + x);
  const __m256i b = Load(rows.before + x);
  const __m256i f = Load(rows.after + x);
  const __m256i temporal =
      _mm256_max_epu8(_mm256_max_epu8(Load(rows.t0 + x), Load(rows.t1 + x)), Load(rows.t2 + x));
  const __m256i lo =
      _mm256_min_epu8(_mm256_min_epu8(_mm256_subs_epu8(d, dn), _mm256_subs_epu8(d, up)),
                      _mm256_max_epu8(_mm256_subs_epu8(b, up), _mm256_subs_epu8(f, dn)));
  const __m256i minusHi =
      _mm256_min_epu8(_mm256_min_epu8(_mm256_subs_epu8(dn, d), _mm256_subs_epu8(up, d)),
                      _mm256_max_epu8(_mm256_subs_epu8(up, b), _mm256_subs_epu8(dn, f)));
  const __m256i diff = _mm256_max_epu8(temporal, _mm256_max_epu8(lo, minusHi));
  const __m256i prediction = Load(rows.prediction + x);
  return _mm256_max_epu8(_mm256_min_epu8(prediction, _mm256_adds_epu8(d, diff)),
                         _mm256_subs_epu8(d, diff));
}

void ClipBlocks(const YadifClipRows& rows, uint8_t* out, int32_t n) {
  if (n < 32) {
    ClipSpan(rows, out, 0, n);
    return;
  }
  const int32_t tail = n - 32;
  const __m256i last = ClipBlock(rows, tail);
  for (int32_t x = 0; x < tail; x += 32) Store(out + x, ClipBlock(rows, x));
  Store(out + tail, last);
}

}  // namespace

void InitYadifKernelsAvx2(YadifKernels& kernels, const CpuFeatures& cpu) {
  if (!cpu.avx2) return;
  kernels.absDiff = AbsDiffBlocks;
  kernels.average = AverageBlocks;
  kernels.temporal = TemporalBlocks;
  kernels.spatial[static_cast<int>(ComponentLayout::Bytes)] = SpatialBlocks<ComponentLayout::Bytes>;
  kernels.spatial[static_cast<int>(ComponentLayout::Rgb32)] = SpatialBlocks<ComponentLayout::Rgb32>;
  kernels.spatial[static_cast<int>(ComponentLayout::Yuyv)] = SpatialBlocks<ComponentLayout::Yuyv>;
  kernels.spatial[static_cast<int>(ComponentLayout::Uyvy)] = SpatialBlocks<ComponentLayout::Uyvy>;
  kernels.edge = EdgeBlocks;
  kernels.clip = ClipBlocks;
}
