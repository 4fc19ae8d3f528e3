// Vector routines of Chroma Shift: the RGB rows' conversion to YCbCr and back, eight pixels a
// step, with the tables' integer arithmetic; the in-place masked shift of a packed row in
// 16-byte steps.
#include <emmintrin.h>

#include <cstring>

#include "filters/geometry/chroma_shift_kernels.h"
#include "filters/geometry/chroma_shift_terms.h"

namespace {

constexpr size_t kStep = 16;
using Block = __m128i;

inline Block Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const Block*>(p)); }
inline void Store(uint8_t* p, Block v) { _mm_storeu_si128(reinterpret_cast<Block*>(p), v); }

// The mask for a block that starts at byte `start` of the row.
inline Block MaskAt(uint32_t mask, size_t start) {
  const auto turn = static_cast<unsigned>(8 * (start % 4));
  const uint32_t turned = turn == 0 ? mask : (mask >> turn) | (mask << (32 - turn));
  return _mm_set1_epi32(static_cast<int32_t>(turned));
}

inline Block Merge(Block m, Block kept, Block taken) {
  return _mm_or_si128(_mm_andnot_si128(m, kept), _mm_and_si128(m, taken));
}

inline uint8_t Merged(uint8_t kept, uint8_t taken, uint32_t mask, size_t j) {
  const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
  return static_cast<uint8_t>((kept & ~m) | (taken & m));
}

// A term's h and m on every lane.
struct Lanes {
  __m128i h, m;
};
inline Lanes LanesOf(const ChromaShiftTerm& t) {
  return {_mm_set1_epi16(static_cast<int16_t>(t.h)), _mm_set1_epi16(static_cast<int16_t>(t.m))};
}
inline __m128i Constant(int32_t value) { return _mm_set1_epi16(static_cast<int16_t>(value)); }
inline int32_t C(const ChromaShiftTerm& t) { return t.sign * t.c; }

// The constants of each direction. A row routine keeps them in memory, where each is an
// operand at no cost; as values it knows, the compiler would build them again in the loop once
// the registers run out.
struct ForwardConstants {
  Lanes yFromB, yFromG, yFromR, cbFromB, cbFromG, cbFromR, crFromB, crFromG, crFromR;
  __m128i yBase, cbBase, crBase, low;
};
inline ForwardConstants Forward() {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  return {LanesOf(t.yFromB),
          LanesOf(t.yFromG),
          LanesOf(t.yFromR),
          LanesOf(t.cbFromB),
          LanesOf(t.cbFromG),
          LanesOf(t.cbFromR),
          LanesOf(t.crFromB),
          LanesOf(t.crFromG),
          LanesOf(t.crFromR),
          Constant(C(t.yFromB) + C(t.yFromG) + C(t.yFromR)),
          Constant(C(t.cbFromB) + C(t.cbFromG) + C(t.cbFromR)),
          Constant(C(t.crFromB) + C(t.crFromG) + C(t.crFromR)),
          _mm_set1_epi32(0xFF)};
}

struct BackConstants {
  Lanes rgbFromY, rFromCr, gFromCr, gFromCb, bFromCb;
  __m128i rBase, gBase, bBase;
};
inline BackConstants Back() {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const int32_t base = C(t.rgbFromY);
  return {LanesOf(t.rgbFromY),
          LanesOf(t.rFromCr),
          LanesOf(t.gFromCr),
          LanesOf(t.gFromCb),
          LanesOf(t.bFromCb),
          Constant(base + C(t.rFromCr)),
          Constant(base + C(t.gFromCb) + C(t.gFromCr)),
          Constant(base + C(t.bFromCb))};
}

// One term on eight 16-bit lanes, without its constant: (i << p) + ⌊((i << s) + h)·m / 65536⌋.
// The shifts of one input are alike from term to term and the compiler computes each once.
inline __m128i Varying(__m128i i, const ChromaShiftTerm& t, const Lanes& l) {
  const __m128i x = _mm_slli_epi16(i, t.s);
  const __m128i fraction = _mm_mulhi_epu16(_mm_add_epi16(x, l.h), l.m);
  return t.p < 0 ? fraction : _mm_add_epi16(fraction, _mm_slli_epi16(i, t.p));
}

// A term of an input whose (i << s) + h it shares with another term, given that.
inline __m128i PlusShared(__m128i sum, __m128i shifted, __m128i i, const ChromaShiftTerm& t,
                          __m128i m) {
  const __m128i fraction = _mm_mulhi_epu16(shifted, m);
  const __m128i v = t.p < 0 ? fraction : _mm_add_epi16(fraction, _mm_slli_epi16(i, t.p));
  return t.sign > 0 ? _mm_add_epi16(sum, v) : _mm_sub_epi16(sum, v);
}

inline __m128i Plus(__m128i sum, __m128i i, const ChromaShiftTerm& t, const Lanes& l) {
  const __m128i v = Varying(i, t, l);
  return t.sign > 0 ? _mm_add_epi16(sum, v) : _mm_sub_epi16(sum, v);
}

// Sums of three terms stay within 16 bits and are positive; 16-bit lanes wrap alike meanwhile.
inline __m128i Sum3(__m128i base, __m128i b, __m128i g, __m128i r, const ChromaShiftTerm& fromB,
                    const ChromaShiftTerm& fromG, const ChromaShiftTerm& fromR, const Lanes& lB,
                    const Lanes& lG, const Lanes& lR) {
  return _mm_srli_epi16(Plus(Plus(Plus(base, b, fromB, lB), g, fromG, lG), r, fromR, lR), 5);
}

inline __m128i LoadWords(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreWords(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline void ToYccStep(const ForwardConstants& k, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                      uint8_t* cr) {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const __m128i low = k.low;
  const __m128i p0 = Load(bgrx), p1 = Load(bgrx + 16);
  const __m128i b = _mm_packs_epi32(_mm_and_si128(p0, low), _mm_and_si128(p1, low));
  const __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), low),
                                    _mm_and_si128(_mm_srli_epi32(p1, 8), low));
  const __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 16), low),
                                    _mm_and_si128(_mm_srli_epi32(p1, 16), low));
  StoreWords(y, Sum3(k.yBase, b, g, r, t.yFromB, t.yFromG, t.yFromR, k.yFromB, k.yFromG, k.yFromR));
  StoreWords(cb, Sum3(k.cbBase, b, g, r, t.cbFromB, t.cbFromG, t.cbFromR, k.cbFromB, k.cbFromG,
                      k.cbFromR));
  StoreWords(cr, Sum3(k.crBase, b, g, r, t.crFromB, t.crFromG, t.crFromR, k.crFromB, k.crFromG,
                      k.crFromR));
}

// The sums lie between -8846 and 17119, so the arithmetic shift and the saturating pack give
// the clamped bytes.
inline void ToBgrxStep(const BackConstants& k, const uint8_t* y, const uint8_t* cb,
                       const uint8_t* cr, uint8_t* bgrx) {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const __m128i yy = LoadWords(y), bb = LoadWords(cb), rr = LoadWords(cr);
  const __m128i a = Varying(yy, t.rgbFromY, k.rgbFromY);
  // Cr's two terms share their (i << s) + h, and so do Cb's.
  static_assert(kChromaShiftTerms.rFromCr.s == kChromaShiftTerms.gFromCr.s &&
                kChromaShiftTerms.rFromCr.h == kChromaShiftTerms.gFromCr.h &&
                kChromaShiftTerms.gFromCb.s == kChromaShiftTerms.bFromCb.s &&
                kChromaShiftTerms.gFromCb.h == kChromaShiftTerms.bFromCb.h);
  const __m128i crShifted = _mm_add_epi16(_mm_slli_epi16(rr, t.rFromCr.s), k.rFromCr.h);
  const __m128i cbShifted = _mm_add_epi16(_mm_slli_epi16(bb, t.gFromCb.s), k.gFromCb.h);
  const __m128i r = PlusShared(_mm_add_epi16(a, k.rBase), crShifted, rr, t.rFromCr, k.rFromCr.m);
  const __m128i g =
      PlusShared(PlusShared(_mm_add_epi16(a, k.gBase), cbShifted, bb, t.gFromCb, k.gFromCb.m),
                 crShifted, rr, t.gFromCr, k.gFromCr.m);
  const __m128i b = PlusShared(_mm_add_epi16(a, k.bBase), cbShifted, bb, t.bFromCb, k.bFromCb.m);
  const __m128i br = _mm_packus_epi16(_mm_srai_epi16(b, 5), _mm_srai_epi16(r, 5));
  const __m128i g0 = _mm_packus_epi16(_mm_srai_epi16(g, 5), _mm_setzero_si128());
  const __m128i bg = _mm_unpacklo_epi8(br, g0), r0 = _mm_unpackhi_epi8(br, g0);
  Store(bgrx, _mm_unpacklo_epi16(bg, r0));
  Store(bgrx + 16, _mm_unpackhi_epi16(bg, r0));
}

// The tables for rows shorter than a step.
void ToYccByTables(const ChromaShiftTables& t, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                   uint8_t* cr, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t b = bgrx[4 * x], g = bgrx[4 * x + 1], r = bgrx[4 * x + 2];
    y[2 * x] = static_cast<uint8_t>((t.yFromB[b] + t.yFromG[g] + t.yFromR[r]) >> 5);
    cb[2 * x] = static_cast<uint8_t>((t.cbFromB[b] + t.cbFromG[g] + t.cbFromR[r]) >> 5);
    cr[2 * x] = static_cast<uint8_t>((t.crFromB[b] + t.crFromG[g] + t.crFromR[r]) >> 5);
    y[2 * x + 1] = cb[2 * x + 1] = cr[2 * x + 1] = 0;
  }
}

uint8_t Clamped(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

void ToBgrxByTables(const ChromaShiftTables& t, const uint8_t* y, const uint8_t* cb,
                    const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const int32_t a = t.rgbFromY[y[2 * x]];
    const uint8_t u = cb[2 * x], v = cr[2 * x];
    bgrx[4 * x] = Clamped((a + t.bFromCb[u]) >> 5);
    bgrx[4 * x + 1] = Clamped((a + t.gFromCb[u] + t.gFromCr[v]) >> 5);
    bgrx[4 * x + 2] = Clamped((a + t.rFromCr[v]) >> 5);
    bgrx[4 * x + 3] = 0;
  }
}

}  // namespace

// Rows of eight pixels or more end in a whole step overlapping the one before (the same pixels
// give the same values); shorter rows go through the tables.
void ToYccRowSse2(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t width) {
  if (width < 8) {
    ToYccByTables(tables, bgrx, y, cb, cr, width);
    return;
  }
  ForwardConstants k = Forward();
  asm("" : "+m"(k));
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) ToYccStep(k, bgrx + 4 * x, y + 2 * x, cb + 2 * x, cr + 2 * x);
  if (x < width) {
    x = width - 8;
    ToYccStep(k, bgrx + 4 * x, y + 2 * x, cb + 2 * x, cr + 2 * x);
  }
}

void ToBgrxRowSse2(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                   const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  if (width < 8) {
    ToBgrxByTables(tables, y, cb, cr, bgrx, width);
    return;
  }
  BackConstants k = Back();
  asm("" : "+m"(k));
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) ToBgrxStep(k, y + 2 * x, cb + 2 * x, cr + 2 * x, bgrx + 4 * x);
  if (x < width) {
    x = width - 8;
    ToBgrxStep(k, y + 2 * x, cb + 2 * x, cr + 2 * x, bgrx + 4 * x);
  }
}

// A step reads both its blocks before it writes; the bytes it takes from lie ahead of (left) or
// behind (right) every byte written so far. The last, partial step is a whole block overlapping
// the one before it, read before anything was written.
void ShiftMaskedSse2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask) {
  if (distance >= bytes) return;
  const size_t moved = bytes - distance;
  if (moved < kStep) {
    if (left) {
      for (size_t j = 0; j < moved; ++j) row[j] = Merged(row[j], row[j + distance], mask, j);
    } else {
      for (size_t j = bytes; j-- > distance;) row[j] = Merged(row[j], row[j - distance], mask, j);
    }
    return;
  }
  if (left) {
    const size_t last = moved - kStep;
    const Block lastMask = MaskAt(mask, last);
    const Block lastKept = Load(row + last), lastTaken = Load(row + last + distance);
    const Block m = MaskAt(mask, 0);
    for (size_t j = 0; j < last; j += kStep)
      Store(row + j, Merge(m, Load(row + j), Load(row + j + distance)));
    Store(row + last, Merge(lastMask, lastKept, lastTaken));
    return;
  }
  const Block firstMask = MaskAt(mask, distance);
  const Block firstKept = Load(row + distance), firstTaken = Load(row);
  const Block m = MaskAt(mask, bytes - kStep);
  for (size_t end = bytes; end > distance + kStep; end -= kStep)
    Store(row + end - kStep, Merge(m, Load(row + end - kStep), Load(row + end - kStep - distance)));
  Store(row + distance, Merge(firstMask, firstKept, firstTaken));
}

namespace {

// `from` is another buffer than `to`, so the last, partial step can be a whole block overlapping
// the one before it.
void MergeShifted(const uint8_t* from, uint8_t* to, size_t bytes, ptrdiff_t offsetA, uint32_t maskA,
                  ptrdiff_t offsetB, uint32_t maskB) {
  if (bytes < kStep) {
    for (size_t j = 0; j < bytes; ++j) {
      const auto at = static_cast<ptrdiff_t>(j);
      const auto a = static_cast<uint8_t>(maskA >> (8 * (j % 4)));
      const auto b = static_cast<uint8_t>(maskB >> (8 * (j % 4)));
      to[j] = static_cast<uint8_t>((from[at] & ~(a | b)) | (from[at + offsetA] & a) |
                                   (from[at + offsetB] & b));
    }
    return;
  }
  const Block a = MaskAt(maskA, 0), b = MaskAt(maskB, 0);
  const Block both = _mm_or_si128(a, b);
  for (size_t j = 0; j + kStep <= bytes; j += kStep) {
    const uint8_t* at = from + j;
    Store(to + j, _mm_or_si128(_mm_andnot_si128(both, Load(at)),
                               _mm_or_si128(_mm_and_si128(a, Load(at + offsetA)),
                                            _mm_and_si128(b, Load(at + offsetB)))));
  }
  if (bytes % kStep != 0) {
    const size_t last = bytes - kStep;
    const uint8_t* at = from + last;
    const Block la = MaskAt(maskA, last), lb = MaskAt(maskB, last);
    Store(to + last, _mm_or_si128(_mm_andnot_si128(_mm_or_si128(la, lb), Load(at)),
                                  _mm_or_si128(_mm_and_si128(la, Load(at + offsetA)),
                                               _mm_and_si128(lb, Load(at + offsetB)))));
  }
}

}  // namespace

void ShiftTwoSse2(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA, ptrdiff_t offsetB,
                  uint32_t maskB, uint8_t fill, uint8_t* scratch) {
  const uint8_t* copy = CopyBetweenFill(row, bytes, offsetA, offsetB, fill, scratch);
  MergeShifted(copy, row, bytes, offsetA, maskA, offsetB, maskB);
}
