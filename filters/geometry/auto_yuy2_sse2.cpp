// Vector routines of the 4:2:0 to 4:2:2 conversion. The weights are worked out on 16-bit lanes,
// where every product and sum of 8-bit samples fits, so the bytes are exactly the plain ones;
// the samples after the last whole block are finished by the plain templates.
#include <emmintrin.h>

#include "filters/geometry/auto_yuy2_kernels.h"
#include "filters/geometry/auto_yuy2_rows.h"

namespace {

inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The weight on eight samples widened to 16 bits.
template <ChromaWeight kWeight>
inline __m128i Weigh16(__m128i a, __m128i b) {
  switch (kWeight) {
    case WeightP: {
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, _mm_add_epi16(a, a)), b);
      return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2);
    }
    case WeightQ: {
      const __m128i seven = _mm_sub_epi16(_mm_slli_epi16(a, 3), a);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(seven, b), _mm_set1_epi16(4)), 3);
    }
    case WeightR: {
      const __m128i five = _mm_add_epi16(_mm_slli_epi16(a, 2), a);
      const __m128i three = _mm_add_epi16(_mm_add_epi16(b, b), b);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(five, three), _mm_set1_epi16(4)), 3);
    }
    default:
      return a;
  }
}

// The weight on the eight samples at p and q, as eight bytes in the low half.
template <ChromaWeight kWeight>
inline __m128i Weigh8(const uint8_t* near, const uint8_t* far) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v =
      Weigh16<kWeight>(_mm_unpacklo_epi8(Load8(near), zero), _mm_unpacklo_epi8(Load8(far), zero));
  return _mm_packus_epi16(v, v);
}

// Eight pixel pairs from sixteen luma bytes and eight Cb and Cr bytes.
template <PackedOrder kOrder>
inline void StorePairs8(uint8_t* out, __m128i luma, __m128i cb, __m128i cr) {
  const __m128i chroma = _mm_unpacklo_epi8(cb, cr);
  if (kOrder == OrderYuyv) {
    StoreU(out, _mm_unpacklo_epi8(luma, chroma));
    StoreU(out + 16, _mm_unpackhi_epi8(luma, chroma));
  } else {
    StoreU(out, _mm_unpacklo_epi8(chroma, luma));
    StoreU(out + 16, _mm_unpackhi_epi8(chroma, luma));
  }
}

inline ChromaTaps Advanced(const ChromaTaps& taps, int32_t i) {
  return {taps.cbNear + i, taps.cbFar + i, taps.crNear + i, taps.crFar + i};
}

template <PackedOrder kOrder, ChromaWeight kWeight>
void PackRowSse2(uint8_t* out, const uint8_t* luma, const ChromaTaps& taps, int32_t width,
                 const ChromaWeightTables& tables) {
  // Whole blocks of eight pairs whose sixteen luma samples all exist.
  int32_t i = 0;
  for (; 2 * (i + 8) <= width; i += 8)
    StorePairs8<kOrder>(out + 4 * i, LoadU(luma + 2 * i),
                        Weigh8<kWeight>(taps.cbNear + i, taps.cbFar + i),
                        Weigh8<kWeight>(taps.crNear + i, taps.crFar + i));
  auto_yuy2_rows::PackRow<kOrder, kWeight>(out + 4 * i, luma + 2 * i, Advanced(taps, i),
                                           width - 2 * i, tables);
}

template <ChromaWeight kWeight>
void WeighRowSse2(uint8_t* out, const uint8_t* near, const uint8_t* far, int32_t n,
                  const ChromaWeightTables& tables) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = LoadU(near + i), b = LoadU(far + i);
    const __m128i low = Weigh16<kWeight>(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = Weigh16<kWeight>(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    StoreU(out + i, _mm_packus_epi16(low, high));
  }
  auto_yuy2_rows::WeighRow<kWeight>(out + i, near + i, far + i, n - i, tables);
}

template <PackedOrder kOrder>
void FillPack(AutoYuy2Kernels& k) {
  k.pack[kOrder][CopyNear] = &PackRowSse2<kOrder, CopyNear>;
  k.pack[kOrder][WeightP] = &PackRowSse2<kOrder, WeightP>;
  k.pack[kOrder][WeightQ] = &PackRowSse2<kOrder, WeightQ>;
  k.pack[kOrder][WeightR] = &PackRowSse2<kOrder, WeightR>;
}

}  // namespace

void InitAutoYuy2KernelsSse2(AutoYuy2Kernels& kernels) {
  FillPack<OrderYuyv>(kernels);
  FillPack<OrderUyvy>(kernels);
  kernels.weigh[CopyNear] = &WeighRowSse2<CopyNear>;
  kernels.weigh[WeightP] = &WeighRowSse2<WeightP>;
  kernels.weigh[WeightQ] = &WeighRowSse2<WeightQ>;
  kernels.weigh[WeightR] = &WeighRowSse2<WeightR>;
}
