// Vector routines of Chroma Shift in AVX2: the SSE2 routines' arithmetic on sixteen pixels a
// step for the RGB rows, and the in-place masked shift of a packed row in 32-byte steps.
#include <immintrin.h>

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

inline __m256i Varying(__m256i i, const ChromaShiftTerm& t) {
  const __m256i product = _mm256_mullo_epi16(i, _mm256_set1_epi16(t.q));
  const __m256i fraction =
      _mm256_mulhi_epu16(_mm256_add_epi16(i, _mm256_set1_epi16(static_cast<int16_t>(t.h))),
                         _mm256_set1_epi16(static_cast<int16_t>(t.m)));
  return _mm256_add_epi16(product, fraction);
}

inline __m256i Plus(__m256i sum, __m256i i, const ChromaShiftTerm& t) {
  const __m256i v = Varying(i, t);
  return t.sign > 0 ? _mm256_add_epi16(sum, v) : _mm256_sub_epi16(sum, v);
}

inline __m256i Constant(int32_t value) { return _mm256_set1_epi16(static_cast<int16_t>(value)); }
inline int32_t C(const ChromaShiftTerm& t) { return t.sign * t.c; }

inline __m256i Sum3(__m256i b, __m256i g, __m256i r, const ChromaShiftTerm& fromB,
                    const ChromaShiftTerm& fromG, const ChromaShiftTerm& fromR) {
  const __m256i base = Constant(C(fromB) + C(fromG) + C(fromR));
  return _mm256_srli_epi16(Plus(Plus(Plus(base, b, fromB), g, fromG), r, fromR), 5);
}

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Sixteen 16-bit lanes in pixel order 0-3, 8-11, 4-7, 12-15 (as the in-lane packs leave them)
// to sixteen bytes in order.
inline void StoreBytes(uint8_t* p, __m256i v) {
  const __m256i packed = _mm256_packus_epi16(v, v);
  const __m256i ordered =
      _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(ordered));
}

inline uint8_t Clamped(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void ToYccRowAvx2(const ChromaShiftTables& tables, const uint8_t* bgrx, uint8_t* y, uint8_t* cb,
                  uint8_t* cr, int32_t width) {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const __m256i low = _mm256_set1_epi32(0xFF);
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i p0 = Load(bgrx + 4 * x), p1 = Load(bgrx + 4 * x + 32);
    const __m256i b = _mm256_packs_epi32(_mm256_and_si256(p0, low), _mm256_and_si256(p1, low));
    const __m256i g = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(p0, 8), low),
                                         _mm256_and_si256(_mm256_srli_epi32(p1, 8), low));
    const __m256i r = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(p0, 16), low),
                                         _mm256_and_si256(_mm256_srli_epi32(p1, 16), low));
    StoreBytes(y + x, Sum3(b, g, r, t.yFromB, t.yFromG, t.yFromR));
    StoreBytes(cb + x, Sum3(b, g, r, t.cbFromB, t.cbFromG, t.cbFromR));
    StoreBytes(cr + x, Sum3(b, g, r, t.crFromB, t.crFromG, t.crFromR));
  }
  for (; x < width; ++x) {
    const uint8_t b = bgrx[4 * x], g = bgrx[4 * x + 1], r = bgrx[4 * x + 2];
    y[x] = static_cast<uint8_t>((tables.yFromB[b] + tables.yFromG[g] + tables.yFromR[r]) >> 5);
    cb[x] = static_cast<uint8_t>((tables.cbFromB[b] + tables.cbFromG[g] + tables.cbFromR[r]) >> 5);
    cr[x] = static_cast<uint8_t>((tables.crFromB[b] + tables.crFromG[g] + tables.crFromR[r]) >> 5);
  }
}

void ToBgrxRowAvx2(const ChromaShiftTables& tables, const uint8_t* y, const uint8_t* cb,
                   const uint8_t* cr, uint8_t* bgrx, int32_t width) {
  const ChromaShiftTerms& t = kChromaShiftTerms;
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i yy = _mm256_cvtepu8_epi16(Load16(y + x));
    const __m256i bb = _mm256_cvtepu8_epi16(Load16(cb + x));
    const __m256i rr = _mm256_cvtepu8_epi16(Load16(cr + x));
    const __m256i a = Varying(yy, t.rgbFromY);
    const int32_t base = C(t.rgbFromY);
    const __m256i r = Plus(_mm256_add_epi16(a, Constant(base + C(t.rFromCr))), rr, t.rFromCr);
    const __m256i g =
        Plus(Plus(_mm256_add_epi16(a, Constant(base + C(t.gFromCb) + C(t.gFromCr))), bb, t.gFromCb),
             rr, t.gFromCr);
    const __m256i b = Plus(_mm256_add_epi16(a, Constant(base + C(t.bFromCb))), bb, t.bFromCb);
    // In-lane packs and unpacks: pixels 0-3 and 8-11 in the low halves, 4-7 and 12-15 high.
    const __m256i r8 = _mm256_packus_epi16(_mm256_srai_epi16(r, 5), zero);
    const __m256i g8 = _mm256_packus_epi16(_mm256_srai_epi16(g, 5), zero);
    const __m256i b8 = _mm256_packus_epi16(_mm256_srai_epi16(b, 5), zero);
    const __m256i bg = _mm256_unpacklo_epi8(b8, g8), r0 = _mm256_unpacklo_epi8(r8, zero);
    const __m256i first = _mm256_unpacklo_epi16(bg, r0), second = _mm256_unpackhi_epi16(bg, r0);
    Store(bgrx + 4 * x, _mm256_permute2x128_si256(first, second, 0x20));
    Store(bgrx + 4 * x + 32, _mm256_permute2x128_si256(first, second, 0x31));
  }
  for (; x < width; ++x) {
    const int32_t a = tables.rgbFromY[y[x]];
    bgrx[4 * x] = Clamped((a + tables.bFromCb[cb[x]]) >> 5);
    bgrx[4 * x + 1] = Clamped((a + tables.gFromCb[cb[x]] + tables.gFromCr[cr[x]]) >> 5);
    bgrx[4 * x + 2] = Clamped((a + tables.rFromCr[cr[x]]) >> 5);
    bgrx[4 * x + 3] = 0;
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
