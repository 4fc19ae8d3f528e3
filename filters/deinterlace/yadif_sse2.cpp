// SSE2 twins of the Yadif row routines, 16 bytes per step.
#include "filters/deinterlace/yadif_kernels.h"
#include "platform/sse2.h"

namespace {

using namespace sse2;

void AbsDiffBlocks(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  for (int32_t x = 0; x < n; x += 16) Store(out + x, AbsDiff(Load(a + x), Load(b + x)));
}

void AverageBlocks(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t n) {
  for (int32_t x = 0; x < n; x += 16) Store(out + x, _mm_avg_epu8(Load(a + x), Load(b + x)));
}

void TemporalBlocks(const uint8_t* a, const uint8_t* b, uint8_t* average, uint8_t* difference,
                    int32_t n) {
  for (int32_t x = 0; x < n; x += 16) {
    const __m128i p = Load(a + x);
    const __m128i q = Load(b + x);
    Store(average + x, _mm_avg_epu8(p, q));
    Store(difference + x, AbsDiff(p, q));
  }
}

// Score of one direction over the three positions around each of 16 bytes, as 16-bit halves:
// the row above at x - direction·step is paired with the row below at x + direction·step.
struct Score {
  __m128i low, high;
};

template <int kStep>
inline Score ScoreOf(const uint8_t* above, const uint8_t* below, int direction) {
  const __m128i zero = _mm_setzero_si128();
  const uint8_t* t = above - direction * kStep;
  const uint8_t* u = below + direction * kStep;
  const __m128i left = AbsDiff(Load(t - kStep), Load(u - kStep));
  const __m128i centre = AbsDiff(Load(t), Load(u));
  const __m128i right = AbsDiff(Load(t + kStep), Load(u + kStep));
  Score s;
  s.low =
      _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(centre, zero)),
                    _mm_unpacklo_epi8(right, zero));
  s.high =
      _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(centre, zero)),
                    _mm_unpackhi_epi8(right, zero));
  return s;
}

template <int kStep>
inline __m128i MeanOf(const uint8_t* above, const uint8_t* below, int direction) {
  return _mm_avg_epu8(Load(above - direction * kStep), Load(below + direction * kStep));
}

// Byte mask of a < b.
inline __m128i Less(const Score& a, const Score& b) {
  return _mm_packs_epi16(_mm_cmplt_epi16(a.low, b.low), _mm_cmplt_epi16(a.high, b.high));
}

// SP of 16 bytes whose horizontal neighbours are kStep bytes apart. The directions are taken one
// after the other so that few registers are live.
template <int kStep>
inline __m128i PredictBlock(const uint8_t* above, const uint8_t* below) {
  const Score s0 = ScoreOf<kStep>(above, below, 0);
  const Score s1 = ScoreOf<kStep>(above, below, 1);
  const __m128i less10Low = _mm_cmplt_epi16(s1.low, s0.low);
  const __m128i less10High = _mm_cmplt_epi16(s1.high, s0.high);
  const Score s2 = ScoreOf<kStep>(above, below, 2);
  const __m128i less21Low = _mm_and_si128(less10Low, _mm_cmplt_epi16(s2.low, s1.low));
  const __m128i less21High = _mm_and_si128(less10High, _mm_cmplt_epi16(s2.high, s1.high));
  Score best{Select(less10Low, s1.low, s0.low), Select(less10High, s1.high, s0.high)};
  best = Score{Select(less21Low, s2.low, best.low), Select(less21High, s2.high, best.high)};
  __m128i prediction = MeanOf<kStep>(above, below, 0);
  prediction =
      Select(_mm_packs_epi16(less10Low, less10High), MeanOf<kStep>(above, below, 1), prediction);
  prediction =
      Select(_mm_packs_epi16(less21Low, less21High), MeanOf<kStep>(above, below, 2), prediction);
  const Score s3 = ScoreOf<kStep>(above, below, -1);
  const __m128i take3 = Less(s3, best);
  const Score s4 = ScoreOf<kStep>(above, below, -2);
  const __m128i take4 = _mm_and_si128(take3, Less(s4, s3));
  prediction = Select(take3, MeanOf<kStep>(above, below, -1), prediction);
  return Select(take4, MeanOf<kStep>(above, below, -2), prediction);
}

// `odd` tells whether the block starts at an odd byte, which swaps the luma and chroma bytes of
// packed 4:2:2.
template <ComponentLayout kLayout>
inline __m128i PredictLayoutBlock(const uint8_t* above, const uint8_t* below, bool odd) {
  if constexpr (kLayout == ComponentLayout::Bytes) {
    return PredictBlock<1>(above, below);
  } else if constexpr (kLayout == ComponentLayout::Rgb32) {
    return PredictBlock<4>(above, below);
  } else {
    const __m128i evenBytes = _mm_set1_epi16(0x00FF);
    const bool lumaEven = (kLayout == ComponentLayout::Yuyv) != odd;
    const __m128i luma = lumaEven ? evenBytes : _mm_andnot_si128(evenBytes, _mm_set1_epi8(-1));
    return Select(luma, PredictBlock<2>(above, below), PredictBlock<4>(above, below));
  }
}

// Rows of 16 bytes or more end with a block that overlaps the one before it; that block is
// computed before anything is stored, so it reads the inputs as they were even when the output
// row is one of them.
template <ComponentLayout kLayout>
void SpatialBlocks(const uint8_t* above, const uint8_t* below, uint8_t* pairs, int32_t pairsStride,
                   uint8_t* out, int32_t n) {
  if (n < 16) {
    SpatialPredictSpan(kLayout, above, below, pairs, pairsStride, out, 0, n);
    return;
  }
  const int32_t tail = n - 16;
  const __m128i last = PredictLayoutBlock<kLayout>(above + tail, below + tail, (tail & 1) != 0);
  for (int32_t x = 0; x < tail; x += 16)
    Store(out + x, PredictLayoutBlock<kLayout>(above + x, below + x, false));
  Store(out + tail, last);
}

inline __m128i EdgeBlock(const uint8_t* a, const uint8_t* b, const uint8_t* f) {
  return _mm_avg_epu8(_mm_avg_epu8(Load(a), Load(b)), Load(f));
}

void EdgeBlocks(const uint8_t* a, const uint8_t* b, const uint8_t* f, uint8_t* out, int32_t n) {
  if (n < 16) {
    for (int32_t x = 0; x < n; ++x) {
      const int mean = (a[x] + b[x] + 1) >> 1;
      out[x] = static_cast<uint8_t>((mean + f[x] + 1) >> 1);
    }
    return;
  }
  const int32_t tail = n - 16;
  const __m128i last = EdgeBlock(a + tail, b + tail, f + tail);
  for (int32_t x = 0; x < tail; x += 16) Store(out + x, EdgeBlock(a + x, b + x, f + x));
  Store(out + tail, last);
}

// The band is computed on bytes: max(0, p - q) is a saturating subtraction, and since the
// temporal differences are never negative only the positive parts of lo and -hi matter.
inline __m128i ClipBlock(const YadifClipRows& rows, int32_t x) {
  const __m128i d = Load(rows.average + x);
  const __m128i up = Load(rows.up + x);
  const __m128i dn = Load(rows.down + x);
  const __m128i b = Load(rows.before + x);
  const __m128i f = Load(rows.after + x);
  const __m128i temporal =
      _mm_max_epu8(_mm_max_epu8(Load(rows.t0 + x), Load(rows.t1 + x)), Load(rows.t2 + x));
  const __m128i lo = _mm_min_epu8(_mm_min_epu8(_mm_subs_epu8(d, dn), _mm_subs_epu8(d, up)),
                                  _mm_max_epu8(_mm_subs_epu8(b, up), _mm_subs_epu8(f, dn)));
  const __m128i minusHi = _mm_min_epu8(_mm_min_epu8(_mm_subs_epu8(dn, d), _mm_subs_epu8(up, d)),
                                       _mm_max_epu8(_mm_subs_epu8(up, b), _mm_subs_epu8(dn, f)));
  const __m128i diff = _mm_max_epu8(temporal, _mm_max_epu8(lo, minusHi));
  const __m128i prediction = Load(rows.prediction + x);
  return _mm_max_epu8(_mm_min_epu8(prediction, _mm_adds_epu8(d, diff)), _mm_subs_epu8(d, diff));
}

void ClipBlocks(const YadifClipRows& rows, uint8_t* out, int32_t n) {
  if (n < 16) {
    ClipSpan(rows, out, 0, n);
    return;
  }
  const int32_t tail = n - 16;
  const __m128i last = ClipBlock(rows, tail);
  for (int32_t x = 0; x < tail; x += 16) Store(out + x, ClipBlock(rows, x));
  Store(out + tail, last);
}

}  // namespace

void InitYadifKernelsSse2(YadifKernels& kernels, const CpuFeatures& cpu) {
  if (!cpu.sse2) return;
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
