// The plain row routines as templates, shared by the plain table and by the vector routines,
// which finish their rows' last samples with them.
#pragma once

#include <cstdint>

#include "filters/geometry/auto_yuy2_kernels.h"

namespace auto_yuy2_rows {

// The factors add up to 4 or 8, the divisor of the shift, so the result never exceeds 255: for a =
// b = 255 weight P gives (765 + 255 + 2) >> 2 = 255. With a = 100 and b = 60, P gives 362 >> 2 =
// 90, Q gives 764 >> 3 = 95 and R gives 684 >> 3 = 85.
template <ChromaWeight kWeight>
inline uint8_t Weigh(uint8_t a, uint8_t b, const ChromaWeightTables& t) {
  switch (kWeight) {
    case WeightP:
      return static_cast<uint8_t>((t.times3[a] + b + 2) >> 2);
    case WeightQ:
      return static_cast<uint8_t>((t.times7[a] + b + 4) >> 3);
    case WeightR:
      return static_cast<uint8_t>((t.times5[a] + t.times3[b] + 4) >> 3);
    default:
      return a;
  }
}

inline void StorePair(uint8_t* out, PackedOrder order, uint8_t y0, uint8_t y1, uint8_t cb,
                      uint8_t cr) {
  if (order == OrderYuyv) {
    out[0] = y0;
    out[1] = cb;
    out[2] = y1;
    out[3] = cr;
  } else {
    out[0] = cb;
    out[1] = y0;
    out[2] = cr;
    out[3] = y1;
  }
}

// The second luma sample of pair i; an odd width's last pair repeats its first.
inline uint8_t SecondLuma(const uint8_t* luma, int32_t i, int32_t width) {
  // With width 5 the last pair is i = 2: 2 * 2 + 1 = 5 is not below 5, so luma[4] is taken and
  // nothing past the row is read.
  return 2 * i + 1 < width ? luma[2 * i + 1] : luma[2 * i];
}

inline bool Combed(const uint8_t* flagsA, const uint8_t* flagsB, int32_t i) {
  return (flagsA[i] | flagsB[i]) != 0;
}

template <PackedOrder kOrder, ChromaWeight kWeight>
inline void PackRow(uint8_t* out, const uint8_t* luma, const ChromaTaps& taps, int32_t width,
                    const ChromaWeightTables& tables) {
  // Width 5 gives 3 pairs, so 12 bytes are written and the output row needs room for them. Width 0
  // gives no pair, which the vector routines rely on when no samples are left over.
  const int32_t pairs = (width + 1) / 2;
  for (int32_t i = 0; i < pairs; ++i)
    StorePair(out + 4 * i, kOrder, luma[2 * i], SecondLuma(luma, i, width),
              Weigh<kWeight>(taps.cbNear[i], taps.cbFar[i], tables),
              Weigh<kWeight>(taps.crNear[i], taps.crFar[i], tables));
}

template <ChromaWeight kWeight>
inline void WeighRow(uint8_t* out, const uint8_t* near, const uint8_t* far, int32_t n,
                     const ChromaWeightTables& tables) {
  for (int32_t i = 0; i < n; ++i) out[i] = Weigh<kWeight>(near[i], far[i], tables);
}

template <AdaptiveStyle kStyle, PackedOrder kOrder, ChromaWeight kWeight>
inline void PackAdaptiveRow(uint8_t* out, const uint8_t* luma, const AdaptiveTaps& taps,
                            int32_t width, const ChromaWeightTables& tables) {
  const int32_t pairs = (width + 1) / 2;
  for (int32_t i = 0; i < pairs; ++i) {
    uint8_t* pair = out + 4 * i;
    if (!Combed(taps.flagsA, taps.flagsB, i)) {
      const ChromaTaps& p = taps.progressive;
      StorePair(pair, kOrder, luma[2 * i], SecondLuma(luma, i, width),
                Weigh<WeightP>(p.cbNear[i], p.cbFar[i], tables),
                Weigh<WeightP>(p.crNear[i], p.crFar[i], tables));
    } else if (kStyle == Paint) {
      // The paint replaces the luma as well, so both pixels of a flagged pair lose their picture;
      // the planar counterpart below writes a chroma plane only.
      StorePair(pair, kOrder, kPaintLuma, kPaintLuma, kPaintPackedChroma, kPaintPackedChroma);
    } else {
      const ChromaTaps& c = taps.combed;
      StorePair(pair, kOrder, luma[2 * i], SecondLuma(luma, i, width),
                Weigh<kWeight>(c.cbNear[i], c.cbFar[i], tables),
                Weigh<kWeight>(c.crNear[i], c.crFar[i], tables));
    }
  }
}

template <AdaptiveStyle kStyle, ChromaWeight kWeight>
inline void WeighAdaptiveRow(uint8_t* out, const AdaptivePlaneTaps& taps, int32_t n,
                             const ChromaWeightTables& tables) {
  for (int32_t i = 0; i < n; ++i) {
    if (!Combed(taps.flagsA, taps.flagsB, i)) {
      out[i] = Weigh<WeightP>(taps.progressiveNear[i], taps.progressiveFar[i], tables);
    } else {
      out[i] = kStyle == Paint ? kPaintPlanarChroma
                               : Weigh<kWeight>(taps.combedNear[i], taps.combedFar[i], tables);
    }
  }
}

inline int Distance(int a, int b) { return a > b ? a - b : b - a; }

// With above 100, middle 80, below 95 and threshold 10 the distances are 20 and 15 and the middle
// lies under both, so it counts. With below 60 the distances still pass, but the middle lies
// between its neighbours and does not. Threshold 0 lets every distance through, yet a flat column
// still fails the strict comparison.
inline bool Extremum(int above, int middle, int below, int threshold) {
  if (Distance(above, middle) < threshold || Distance(below, middle) < threshold) return false;
  return (middle < above && middle < below) || (middle > above && middle > below);
}

// One flag per chroma column serves both planes, so a comb seen in Cb alone also switches Cr, and
// the reverse.
inline void JudgeRow(uint8_t* flags, const JudgeRows& r, uint8_t threshold, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const bool combed = Extremum(r.cbAbove[i], r.cbMiddle[i], r.cbBelow[i], threshold) ||
                        Extremum(r.crAbove[i], r.crMiddle[i], r.crBelow[i], threshold);
    flags[i] = combed ? 1 : 0;
  }
}

}  // namespace auto_yuy2_rows
