// Vector routines of the 4:2:0 to 4:2:2 conversion. The weights are worked out on 16-bit lanes,
// where every product and sum of 8-bit samples fits, and the comb test on exact byte compares,
// so the bytes are exactly the plain ones; the samples after the last whole block are finished
// by the plain templates.
#include <emmintrin.h>

#include "filters/geometry/auto_yuy2_kernels.h"
#include "filters/geometry/auto_yuy2_rows.h"

namespace {

// Reads exactly eight bytes and clears the upper half, so a block of eight chroma samples does not
// touch memory behind them.
inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
// Unaligned, because the row pointers carry no alignment promise and move on by block offsets; an
// aligned load would fault on such addresses.
inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The weight on eight samples widened to 16 bits.
template <ChromaWeight kWeight>
inline __m128i Weigh16(__m128i a, __m128i b) {
  // Uses shifts and additions in place of the lookup tables, with the same rounding constants as
  // the plain Weigh; changing one without the other would make a row's blocks differ from its end.
  switch (kWeight) {
    case WeightP: {
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, _mm_add_epi16(a, a)), b);
      return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2);
    }
    case WeightQ: {
      // 7a as 8a - a: for a = 100 that is 800 - 100 = 700, the value times7 holds.
      const __m128i seven = _mm_sub_epi16(_mm_slli_epi16(a, 3), a);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(seven, b), _mm_set1_epi16(4)), 3);
    }
    case WeightR: {
      // 5a as 4a + a, and 3b below as 2b + b.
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
  // Interleaving with zero bytes widens the samples as unsigned values, so 200 stays 200 in its
  // 16-bit lane.
  const __m128i zero = _mm_setzero_si128();
  const __m128i v =
      Weigh16<kWeight>(_mm_unpacklo_epi8(Load8(near), zero), _mm_unpacklo_epi8(Load8(far), zero));
  // The weighed values are at most 255, so the saturation changes nothing. The upper half merely
  // repeats the lower.
  return _mm_packus_epi16(v, v);
}

// Eight pixel pairs from sixteen luma bytes and eight Cb and Cr bytes.
template <PackedOrder kOrder>
inline void StorePairs8(uint8_t* out, __m128i luma, __m128i cb, __m128i cr) {
  // Gives U0 V0 U1 V1 and so on: sixteen chroma bytes, one for each luma byte, which makes the
  // next interleave yield whole pairs.
  const __m128i chroma = _mm_unpacklo_epi8(cb, cr);
  if (kOrder == OrderYuyv) {
    StoreU(out, _mm_unpacklo_epi8(luma, chroma));
    StoreU(out + 16, _mm_unpackhi_epi8(luma, chroma));
  } else {
    // Swapping the operands puts the chroma byte first, giving U0 Y0 V0 Y1.
    StoreU(out, _mm_unpacklo_epi8(chroma, luma));
    StoreU(out + 16, _mm_unpackhi_epi8(chroma, luma));
  }
}

// The index counts chroma samples, which equals pairs; callers move the luma by 2 * i and the
// output by 4 * i to match.
inline ChromaTaps Advanced(const ChromaTaps& taps, int32_t i) {
  return {taps.cbNear + i, taps.cbFar + i, taps.crNear + i, taps.crFar + i};
}

template <PackedOrder kOrder, ChromaWeight kWeight>
void PackRowSse2(uint8_t* out, const uint8_t* luma, const ChromaTaps& taps, int32_t width,
                 const ChromaWeightTables& tables) {
  // Whole blocks of eight pairs whose sixteen luma samples all exist.
  int32_t i = 0;
  // With width 37 the blocks start at pairs 0 and 8; a third would need 48 luma samples. The rest
  // starts at pair 16 with width 37 - 32 = 5, which gives the last 3 of the 19 pairs.
  for (; 2 * (i + 8) <= width; i += 8)
    StorePairs8<kOrder>(out + 4 * i, LoadU(luma + 2 * i),
                        Weigh8<kWeight>(taps.cbNear + i, taps.cbFar + i),
                        Weigh8<kWeight>(taps.crNear + i, taps.crFar + i));
  // Taking off an even 2 * i keeps the width odd or even, so the plain routine still repeats the
  // last luma sample where needed. A width divisible by 16 leaves 0 and writes nothing.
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
    // The low and high eight samples are weighed apart because widening doubles their size;
    // packing low before high restores their order.
    const __m128i low = Weigh16<kWeight>(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = Weigh16<kWeight>(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    StoreU(out + i, _mm_packus_epi16(low, high));
  }
  auto_yuy2_rows::WeighRow<kWeight>(out + i, near + i, far + i, n - i, tables);
}

// Bytes of `kept` where `mask` is set, of `other` elsewhere.
inline __m128i Select(__m128i mask, __m128i kept, __m128i other) {
  // Works bit by bit, so each mask byte has to be 0x00 or 0xFF; the raw 0 or 1 flags would mix the
  // two inputs.
  return _mm_or_si128(_mm_and_si128(mask, kept), _mm_andnot_si128(mask, other));
}

// 0xFF where neither flag row has its flag set.
inline __m128i Still8(const uint8_t* flagsA, const uint8_t* flagsB) {
  // The comparison turns any nonzero flag into 0x00 and zero into 0xFF, which makes a full mask.
  // The upper eight bytes come out as 0xFF from the cleared halves and are not used.
  return _mm_cmpeq_epi8(_mm_or_si128(Load8(flagsA), Load8(flagsB)), _mm_setzero_si128());
}
inline __m128i Still16(const uint8_t* flagsA, const uint8_t* flagsB) {
  return _mm_cmpeq_epi8(_mm_or_si128(LoadU(flagsA), LoadU(flagsB)), _mm_setzero_si128());
}

inline AdaptiveTaps Advanced(const AdaptiveTaps& taps, int32_t i) {
  return {Advanced(taps.combed, i), Advanced(taps.progressive, i), taps.flagsA + i,
          taps.flagsB + i};
}

template <AdaptiveStyle kStyle, PackedOrder kOrder, ChromaWeight kWeight>
void PackAdaptiveRowSse2(uint8_t* out, const uint8_t* luma, const AdaptiveTaps& taps, int32_t width,
                         const ChromaWeightTables& tables) {
  const ChromaTaps& c = taps.combed;
  const ChromaTaps& p = taps.progressive;
  int32_t i = 0;
  for (; 2 * (i + 8) <= width; i += 8) {
    const __m128i still = Still8(taps.flagsA + i, taps.flagsB + i);
    const __m128i stillCb = Weigh8<WeightP>(p.cbNear + i, p.cbFar + i);
    const __m128i stillCr = Weigh8<WeightP>(p.crNear + i, p.crFar + i);
    __m128i y = LoadU(luma + 2 * i), cb, cr;
    if (kStyle == Paint) {
      const __m128i paintChroma = _mm_set1_epi8(static_cast<char>(kPaintPackedChroma));
      // One chroma flag covers two luma samples, so each mask byte is doubled: FF 00 becomes FF FF
      // 00 00. The casts keep the bit pattern of values above 127.
      y = Select(_mm_unpacklo_epi8(still, still), y, _mm_set1_epi8(static_cast<char>(kPaintLuma)));
      cb = Select(still, stillCb, paintChroma);
      cr = Select(still, stillCr, paintChroma);
    } else {
      // Both candidates are worked out for all eight columns and the mask picks afterwards, so the
      // combed and progressive rows must be readable throughout, even where no flag selects them.
      // The plain routine reads only the chosen one.
      cb = Select(still, stillCb, Weigh8<kWeight>(c.cbNear + i, c.cbFar + i));
      cr = Select(still, stillCr, Weigh8<kWeight>(c.crNear + i, c.crFar + i));
    }
    StorePairs8<kOrder>(out + 4 * i, y, cb, cr);
  }
  auto_yuy2_rows::PackAdaptiveRow<kStyle, kOrder, kWeight>(
      out + 4 * i, luma + 2 * i, Advanced(taps, i), width - 2 * i, tables);
}

// The weight on sixteen samples.
template <ChromaWeight kWeight>
inline __m128i Weigh16Bytes(const uint8_t* near, const uint8_t* far) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = LoadU(near), b = LoadU(far);
  const __m128i low = Weigh16<kWeight>(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
  const __m128i high = Weigh16<kWeight>(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
  return _mm_packus_epi16(low, high);
}

template <AdaptiveStyle kStyle, ChromaWeight kWeight>
void WeighAdaptiveRowSse2(uint8_t* out, const AdaptivePlaneTaps& taps, int32_t n,
                          const ChromaWeightTables& tables) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i still = Still16(taps.flagsA + i, taps.flagsB + i);
    // Painting does not load the combed rows at all; only interpolation reads them.
    const __m128i combed = kStyle == Paint
                               ? _mm_set1_epi8(static_cast<char>(kPaintPlanarChroma))
                               : Weigh16Bytes<kWeight>(taps.combedNear + i, taps.combedFar + i);
    StoreU(out + i,
           Select(still, Weigh16Bytes<WeightP>(taps.progressiveNear + i, taps.progressiveFar + i),
                  combed));
  }
  // Every pointer advances by the same i, since flags and chroma samples share one index; one left
  // behind would pair the row's last samples with flags from its start.
  const AdaptivePlaneTaps rest{taps.combedNear + i,      taps.combedFar + i,
                               taps.progressiveNear + i, taps.progressiveFar + i,
                               taps.flagsA + i,          taps.flagsB + i};
  auto_yuy2_rows::WeighAdaptiveRow<kStyle, kWeight>(out + i, rest, n - i, tables);
}

// 0xFF where the middle byte is an extremum: at least `threshold` from both neighbours and
// strictly below or above both.
inline __m128i Extremum16(__m128i above, __m128i middle, __m128i below, __m128i threshold) {
  const __m128i zero = _mm_setzero_si128();
  // Saturating subtraction gives 0 in the direction that would go negative, so joining both
  // directions yields the absolute difference: for 100 and 80 it is 20 | 0 = 20.
  const __m128i up = _mm_or_si128(_mm_subs_epu8(above, middle), _mm_subs_epu8(middle, above));
  const __m128i down = _mm_or_si128(_mm_subs_epu8(below, middle), _mm_subs_epu8(middle, below));
  // SSE2 has no unsigned byte "at least" comparison, so it is expressed as max(x, t) == x. With t
  // = 10, a distance of 20 stays 20 and passes, while 7 becomes 10 and fails.
  const __m128i far = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(up, threshold), up),
                                    _mm_cmpeq_epi8(_mm_max_epu8(down, threshold), down));
  // The difference is nonzero only if the middle is strictly less than the smaller neighbour,
  // hence less than both; the line after mirrors this with the larger neighbour.
  const __m128i notBelow = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_min_epu8(above, below), middle), zero);
  const __m128i notAbove = _mm_cmpeq_epi8(_mm_subs_epu8(middle, _mm_max_epu8(above, below)), zero);
  // Drops the columns that are neither strictly below nor strictly above both neighbours and keeps
  // the rest of those far enough away.
  return _mm_andnot_si128(_mm_and_si128(notBelow, notAbove), far);
}

void JudgeRowSse2(uint8_t* flags, const JudgeRows& r, uint8_t threshold, int32_t n) {
  // A threshold of 200 turns into a negative char with the same bits, and the unsigned maximum in
  // Extremum16 reads it as 200 again.
  const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
  const __m128i one = _mm_set1_epi8(1);
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i cb =
        Extremum16(LoadU(r.cbAbove + i), LoadU(r.cbMiddle + i), LoadU(r.cbBelow + i), t);
    const __m128i cr =
        Extremum16(LoadU(r.crAbove + i), LoadU(r.crMiddle + i), LoadU(r.crBelow + i), t);
    // Cuts 0xFF down to 1, so the flag rows match the plain JudgeRow byte for byte.
    StoreU(flags + i, _mm_and_si128(_mm_or_si128(cb, cr), one));
  }
  const JudgeRows rest{r.cbAbove + i, r.cbMiddle + i, r.cbBelow + i,
                       r.crAbove + i, r.crMiddle + i, r.crBelow + i};
  auto_yuy2_rows::JudgeRow(flags + i, rest, threshold, n - i);
}

template <PackedOrder kOrder>
void FillPack(AutoYuy2Kernels& k) {
  // Index and template argument have to name the same weight; a mismatch would still compile, as
  // these instances share one function type.
  k.pack[kOrder][CopyNear] = &PackRowSse2<kOrder, CopyNear>;
  k.pack[kOrder][WeightP] = &PackRowSse2<kOrder, WeightP>;
  k.pack[kOrder][WeightQ] = &PackRowSse2<kOrder, WeightQ>;
  k.pack[kOrder][WeightR] = &PackRowSse2<kOrder, WeightR>;
}

template <AdaptiveStyle kStyle, PackedOrder kOrder>
void FillPackAdaptive(AutoYuy2Kernels& k) {
  k.packAdaptive[kStyle][kOrder][CopyNear] = &PackAdaptiveRowSse2<kStyle, kOrder, CopyNear>;
  k.packAdaptive[kStyle][kOrder][WeightP] = &PackAdaptiveRowSse2<kStyle, kOrder, WeightP>;
  k.packAdaptive[kStyle][kOrder][WeightQ] = &PackAdaptiveRowSse2<kStyle, kOrder, WeightQ>;
  k.packAdaptive[kStyle][kOrder][WeightR] = &PackAdaptiveRowSse2<kStyle, kOrder, WeightR>;
}

template <AdaptiveStyle kStyle>
void FillWeighAdaptive(AutoYuy2Kernels& k) {
  k.weighAdaptive[kStyle][CopyNear] = &WeighAdaptiveRowSse2<kStyle, CopyNear>;
  k.weighAdaptive[kStyle][WeightP] = &WeighAdaptiveRowSse2<kStyle, WeightP>;
  k.weighAdaptive[kStyle][WeightQ] = &WeighAdaptiveRowSse2<kStyle, WeightQ>;
  k.weighAdaptive[kStyle][WeightR] = &WeighAdaptiveRowSse2<kStyle, WeightR>;
}

}  // namespace

// Replaces every slot of the table, so it may run only where the processor has SSE2, which the
// caller checks. The plain templates stay in use for the row ends.
void InitAutoYuy2KernelsSse2(AutoYuy2Kernels& kernels) {
  FillPack<OrderYuyv>(kernels);
  FillPack<OrderUyvy>(kernels);
  kernels.weigh[CopyNear] = &WeighRowSse2<CopyNear>;
  kernels.weigh[WeightP] = &WeighRowSse2<WeightP>;
  kernels.weigh[WeightQ] = &WeighRowSse2<WeightQ>;
  kernels.weigh[WeightR] = &WeighRowSse2<WeightR>;
  FillPackAdaptive<Interpolate, OrderYuyv>(kernels);
  FillPackAdaptive<Interpolate, OrderUyvy>(kernels);
  FillPackAdaptive<Paint, OrderYuyv>(kernels);
  FillPackAdaptive<Paint, OrderUyvy>(kernels);
  FillWeighAdaptive<Interpolate>(kernels);
  FillWeighAdaptive<Paint>(kernels);
  kernels.judge = &JudgeRowSse2;
}
