// Vector routines of Chroma Shift in AVX2: the SSE2 routines' arithmetic on sixteen pixels a
// step for the RGB rows, the in-place masked shift of a packed row in 32-byte steps, and both
// chroma planes of a packed row moved from a copy of it.
#include <immintrin.h>

#include <cstring>

#include "filters/geometry/chroma_shift_kernels.h"
#include "filters/geometry/chroma_shift_terms.h"

namespace {

constexpr size_t kStep = 32;
using Block = __m256i;

inline Block Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const Block*>(p));
}
inline void Store(uint8_t* p, Block v) { _mm256_storeu_si256(reinterpret_cast<Block*>(p), v); }

// The mask for a block that starts at byte `start` of the row.
inline Block MaskAt(uint32_t mask, size_t start) {
  const auto turn = static_cast<unsigned>(8 * (start % 4));
  const uint32_t turned = turn == 0 ? mask : (mask >> turn) | (mask << (32 - turn));
  return _mm256_set1_epi32(static_cast<int32_t>(turned));
}

inline Block Merge(Block m, Block kept, Block taken) {
  return _mm256_or_si256(_mm256_andnot_si256(m, kept), _mm256_and_si256(m, taken));
}

inline uint8_t Merged(uint8_t kept, uint8_t taken, uint32_t mask, size_t j) {
  const auto m = static_cast<uint8_t>(mask >> (8 * (j % 4)));
  return static_cast<uint8_t>((kept & ~m) | (taken & m));
}

// A term's h and m on every lane.
struct Lanes {
  __m256i h, m;
};
inline Lanes LanesOf(const ChromaShiftTerm& t) {
  return {_mm256_set1_epi16(static_cast<int16_t>(t.h)),
          _mm256_set1_epi16(static_cast<int16_t>(t.m))};
}
inline __m256i Constant(int32_t value) { return _mm256_set1_epi16(static_cast<int16_t>(value)); }
inline int32_t C(const ChromaShiftTerm& t) { return t.sign * t.c; }

// The constants of each direction. A row routine keeps them in memory, where each is an
// operand at no cost; as values it knows, the compiler would build them again in the loop once
// the registers run out.
struct ForwardConstants {
  Lanes yFromB, yFromG, yFromR, cbFromB, cbFromG, cbFromR, crFromB, crFromG, crFromR;
  __m256i yBase, cbBase, crBase;
  __m256i blueGreen, red;  // byte shuffles: B and G, or R, of four pixels to 16-bit lanes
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
          _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1, 0, -1, 4, -1,
                           8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1),
          _mm256_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, 6,
                           -1, 10, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
}

struct BackConstants {
  Lanes rgbFromY, rFromCr, gFromCr, gFromCb, bFromCb;
  __m256i rBase, gBase, bBase;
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

// One term on sixteen 16-bit lanes, without its constant: (i << p) + ⌊((i << s) + h)·m / 65536⌋.
// The shifts of one input are alike from term to term and the compiler computes each once.
inline __m256i Varying(__m256i i, const ChromaShiftTerm& t, const Lanes& l) {
  const __m256i x = _mm256_slli_epi16(i, t.s);
  const __m256i fraction = _mm256_mulhi_epu16(_mm256_add_epi16(x, l.h), l.m);
  return t.p < 0 ? fraction : _mm256_add_epi16(fraction, _mm256_slli_epi16(i, t.p));
}

// A term of an input whose (i << s) + h it shares with another term, given that.
inline __m256i PlusShared(__m256i sum, __m256i shifted, __m256i i, const ChromaShiftTerm& t,
                          __m256i m) {
  const __m256i fraction = _mm256_mulhi_epu16(shifted, m);
  const __m256i v = t.p < 0 ? fraction : _mm256_add_epi16(fraction, _mm256_slli_epi16(i, t.p));
  return t.sign > 0 ? _mm256_add_epi16(sum, v) : _mm256_sub_epi16(sum, v);
}

inline __m256i Plus(__m256i sum, __m256i i, const ChromaShiftTerm& t, const Lanes& l) {
  const __m256i v = Varying(i, t, l);
  return t.sign > 0 ? _mm256_add_epi16(sum, v) : _mm256_sub_epi16(sum, v);
}

// Sums of three terms stay within 16 bits and are positive; 16-bit lanes wrap alike meanwhile.
inline __m256i Sum3(__m256i base, __m256i b, __m256i g, __m256i r, const ChromaShiftTerm& fromB,
                    const ChromaShiftTerm& fromG, const ChromaShiftTerm& fromR, const Lanes& lB,
                    const Lanes& lG, const Lanes& lR) {
  return _mm256_srli_epi16(Plus(Plus(Plus(base, b, fromB, lB), g, fromG, lG), r, fromR, lR), 5);
}

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m256i LoadWords(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void StoreWords(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Pixels 0-3 with 8-11 and 4-7 with 12-15, so that the in-lane unpacks give pixel order.
inline void ToYccStep(const ForwardConstants& k, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                      uint8_t* cr) {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const __m256i p0 =
      _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(bgrx)), Load16(bgrx + 32), 1);
  const __m256i p1 =
      _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(bgrx + 16)), Load16(bgrx + 48), 1);
  // Four pixels of a lane to B0-3 G0-3, or R0-3, in 16-bit lanes; the two halves side by side.
  const __m256i bg0 = _mm256_shuffle_epi8(p0, k.blueGreen),
                bg1 = _mm256_shuffle_epi8(p1, k.blueGreen);
  const __m256i b = _mm256_unpacklo_epi64(bg0, bg1), g = _mm256_unpackhi_epi64(bg0, bg1);
  const __m256i r =
      _mm256_unpacklo_epi64(_mm256_shuffle_epi8(p0, k.red), _mm256_shuffle_epi8(p1, k.red));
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
  const __m256i yy = LoadWords(y), bb = LoadWords(cb), rr = LoadWords(cr);
  const __m256i a = Varying(yy, t.rgbFromY, k.rgbFromY);
  // Cr's two terms share their (i << s) + h, and so do Cb's.
  static_assert(kChromaShiftTerms.rFromCr.s == kChromaShiftTerms.gFromCr.s &&
                kChromaShiftTerms.rFromCr.h == kChromaShiftTerms.gFromCr.h &&
                kChromaShiftTerms.gFromCb.s == kChromaShiftTerms.bFromCb.s &&
                kChromaShiftTerms.gFromCb.h == kChromaShiftTerms.bFromCb.h);
  const __m256i crShifted = _mm256_add_epi16(_mm256_slli_epi16(rr, t.rFromCr.s), k.rFromCr.h);
  const __m256i cbShifted = _mm256_add_epi16(_mm256_slli_epi16(bb, t.gFromCb.s), k.gFromCb.h);
  const __m256i r = PlusShared(_mm256_add_epi16(a, k.rBase), crShifted, rr, t.rFromCr, k.rFromCr.m);
  const __m256i g =
      PlusShared(PlusShared(_mm256_add_epi16(a, k.gBase), cbShifted, bb, t.gFromCb, k.gFromCb.m),
                 crShifted, rr, t.gFromCr, k.gFromCr.m);
  const __m256i b = PlusShared(_mm256_add_epi16(a, k.bBase), cbShifted, bb, t.bFromCb, k.bFromCb.m);
  // Lanes hold pixels 0-7 and 8-15; the unpacks leave 0-3 with 8-11 and 4-7 with 12-15.
  const __m256i br = _mm256_packus_epi16(_mm256_srai_epi16(b, 5), _mm256_srai_epi16(r, 5));
  const __m256i g0 = _mm256_packus_epi16(_mm256_srai_epi16(g, 5), _mm256_setzero_si256());
  const __m256i bg = _mm256_unpacklo_epi8(br, g0), r0 = _mm256_unpackhi_epi8(br, g0);
  const __m256i first = _mm256_unpacklo_epi16(bg, r0), second = _mm256_unpackhi_epi16(bg, r0);
  Store(bgrx, _mm256_permute2x128_si256(first, second, 0x20));
  Store(bgrx + 32, _mm256_permute2x128_si256(first, second, 0x31));
}

// The tables for rows shorter than a step (kept within this file: it is built for AVX2).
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

// Rows of sixteen pixels or more end in a whole step overlapping the one before (the same
// pixels give the same values); shorter rows go through the tables.
void ToYccRowAvx2(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t width) {
  if (width < 16) {
    ToYccByTables(tables, bgrx, y, cb, cr, width);
    return;
  }
  ForwardConstants k = Forward();
  asm("" : "+m"(k));
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) ToYccStep(k, bgrx + 4 * x, y + 2 * x, cb + 2 * x, cr + 2 * x);
  if (x < width) {
    x = width - 16;
    ToYccStep(k, bgrx + 4 * x, y + 2 * x, cb + 2 * x, cr + 2 * x);
  }
}

void ToBgrxRowAvx2(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                   const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  if (width < 16) {
    ToBgrxByTables(tables, y, cb, cr, bgrx, width);
    return;
  }
  BackConstants k = Back();
  asm("" : "+m"(k));
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) ToBgrxStep(k, y + 2 * x, cb + 2 * x, cr + 2 * x, bgrx + 4 * x);
  if (x < width) {
    x = width - 16;
    ToBgrxStep(k, y + 2 * x, cb + 2 * x, cr + 2 * x, bgrx + 4 * x);
  }
}

// A step reads both its blocks before it writes; the bytes it takes from lie ahead of (left) or
// behind (right) every byte written so far. The last, partial step is a whole block overlapping
// the one before it, read before anything was written.
void ShiftMaskedAvx2(uint8_t* row, size_t bytes, size_t distance, bool left, uint32_t mask) {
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
  for (size_t j = 0; j + kStep <= bytes; j += kStep) {
    const uint8_t* at = from + j;
    Store(to + j, _mm256_blendv_epi8(_mm256_blendv_epi8(Load(at), Load(at + offsetA), a),
                                     Load(at + offsetB), b));
  }
  if (bytes % kStep != 0) {
    const size_t last = bytes - kStep;
    const uint8_t* at = from + last;
    const Block la = MaskAt(maskA, last), lb = MaskAt(maskB, last);
    Store(to + last, _mm256_blendv_epi8(_mm256_blendv_epi8(Load(at), Load(at + offsetA), la),
                                        Load(at + offsetB), lb));
  }
}

// The 32 bytes that start `kBehind` bytes before block `current`, from it and the block before.
template <int kBehind>
inline Block Behind(Block previous, Block current) {
  const Block middle = _mm256_permute2x128_si256(previous, current, 0x21);
  if constexpr (kBehind <= 16) {
    return _mm256_alignr_epi8(current, middle, 16 - kBehind);
  } else {
    return _mm256_alignr_epi8(middle, previous, 32 - kBehind);
  }
}

// One plane moving left by `ahead` bytes (at most a block) and one moving right by kBehind, in
// place in one forward pass: each block is read before it is written, the bytes ahead are not
// written yet, and the bytes behind come from the block kept from the step before. The tail,
// whose bytes ahead pass the row's end, is merged from a copy with the fill beyond the row.
template <int kBehind>
void ShiftOpposite(uint8_t* row, size_t bytes, size_t ahead, uint32_t aheadMask,
                   uint32_t behindMask, uint8_t fill) {
  const Block a = MaskAt(aheadMask, 0), b = MaskAt(behindMask, 0);
  Block previous = _mm256_set1_epi8(static_cast<char>(fill));
  size_t j = 0;
  for (; j + kStep + ahead <= bytes; j += kStep) {
    const Block current = Load(row + j);
    const Block moved = _mm256_blendv_epi8(current, Load(row + j + ahead), a);
    Store(row + j, _mm256_blendv_epi8(moved, Behind<kBehind>(previous, current), b));
    previous = current;
  }
  // The tail is shorter than two blocks and `ahead` bytes; the copy keeps a block of the row
  // as it was before it and the fill after it.
  alignas(32) uint8_t copy[5 * kStep];
  std::memset(copy, fill, sizeof copy);
  Store(copy, previous);
  std::memcpy(copy + kStep, row + j, bytes - j);
  MergeShifted(copy + kStep, row + j, bytes - j, static_cast<ptrdiff_t>(ahead), aheadMask, -kBehind,
               behindMask);
}

}  // namespace

void ShiftTwoAvx2(uint8_t* row, size_t bytes, ptrdiff_t offsetA, uint32_t maskA, ptrdiff_t offsetB,
                  uint32_t maskB, uint8_t fill, uint8_t* scratch) {
  // Opposite moves of whole 4-byte units, each within a block (chroma moves of up to 8
  // samples), need no copy of the row.
  const bool aAhead = offsetA > 0;
  const ptrdiff_t ahead = aAhead ? offsetA : offsetB, behind = aAhead ? -offsetB : -offsetA;
  const uint32_t aheadMask = aAhead ? maskA : maskB, behindMask = aAhead ? maskB : maskA;
  if (ahead > 0 && ahead <= 32 && behind > 0 && behind <= 32 && behind % 4 == 0) {
    const auto on = static_cast<size_t>(ahead);
    switch (behind) {
      case 4:
        return ShiftOpposite<4>(row, bytes, on, aheadMask, behindMask, fill);
      case 8:
        return ShiftOpposite<8>(row, bytes, on, aheadMask, behindMask, fill);
      case 12:
        return ShiftOpposite<12>(row, bytes, on, aheadMask, behindMask, fill);
      case 16:
        return ShiftOpposite<16>(row, bytes, on, aheadMask, behindMask, fill);
      case 20:
        return ShiftOpposite<20>(row, bytes, on, aheadMask, behindMask, fill);
      case 24:
        return ShiftOpposite<24>(row, bytes, on, aheadMask, behindMask, fill);
      case 28:
        return ShiftOpposite<28>(row, bytes, on, aheadMask, behindMask, fill);
      default:
        return ShiftOpposite<32>(row, bytes, on, aheadMask, behindMask, fill);
    }
  }
  const uint8_t* copy = CopyBetweenFill(row, bytes, offsetA, offsetB, fill, scratch);
  MergeShifted(copy, row, bytes, offsetA, maskA, offsetB, maskB);
}
