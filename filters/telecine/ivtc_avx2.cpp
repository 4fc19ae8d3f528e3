// AVX2 routines of IVTC's measurements, 8 pixels at a time: every one gives the plain routine's
// bytes and sums.
#include <immintrin.h>

#include "filters/deinterlace/comb_map.h"
#include "filters/telecine/ivtc_kernels.h"

namespace {

inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i ColourBytes() { return _mm256_set1_epi32(0x00FFFFFF); }
// In each byte at least one of the two saturating subtractions gives zero, so the OR is the
// absolute difference. The mask clears the fourth byte and the two low bits of each colour: 10
// against 13 gives 0, 10 against 17 gives 7, stored as 4.
inline __m256i MaskedDifference(__m256i a, __m256i b) {
  const __m256i difference = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
  return _mm256_and_si256(difference, _mm256_set1_epi32(0x00FCFCFC));
}
// The four 64-bit lanes of byte sums added (each row's sums fit in 32 bits).
inline uint32_t Total(__m256i sums) {
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(half) +
                               _mm_cvtsi128_si32(_mm_srli_si128(half, 8)));
}

void DifferenceRowAvx2(uint8_t* out, const uint8_t* row, const uint8_t* next, int32_t pixels) {
  int32_t x = 0;
  // Eight pixels of 4 bytes fill one 32-byte vector. The loop stops before a partial one: 13
  // pixels take one vector and leave 5 to the plain routine.
  for (; x + 8 <= pixels; x += 8)
    Store(out + 4 * x, MaskedDifference(Load(row + 4 * x), Load(next + 4 * x)));
  DifferenceRow(out + 4 * x, row + 4 * x, next + 4 * x, pixels - x);
}

DifferenceRowSums SumRowAvx2(const uint8_t* difference, const uint8_t* marks, uint8_t* combPicture,
                             int32_t pixels) {
  const __m256i zero = _mm256_setzero_si256(), lowBit = _mm256_set1_epi8(1);
  __m256i total = zero, comb = zero, bright = zero;
  int32_t x = 0;
  for (; x + 8 <= pixels; x += 8) {
    const __m256i d = Load(difference + 4 * x);
    // Map entries of 0 or 1 widened to all-clear or all-set 32-bit lanes.
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(marks + x));
    // Zero minus 1 sets all 32 bits of a lane. An entry of 2 would give 0xFFFFFFFE and lose a bit,
    // so the map must hold only 0 and 1.
    const __m256i keep = _mm256_sub_epi32(zero, _mm256_cvtepu8_epi32(eight));
    const __m256i kept = _mm256_and_si256(d, keep);
    if (combPicture) Store(combPicture + 4 * x, kept);
    // The total takes all four bytes of a pixel, while the comb and bright sums mask the fourth
    // out.
    total = _mm256_add_epi64(total, _mm256_sad_epu8(d, zero));
    comb = _mm256_add_epi64(comb, _mm256_sad_epu8(_mm256_and_si256(kept, ColourBytes()), zero));
    // The top bit of each colour byte, moved to its bottom bit.
    const __m256i high =
        _mm256_and_si256(_mm256_srli_epi16(_mm256_and_si256(d, ColourBytes()), 7), lowBit);
    // The 16-bit shift drags bits in from the neighbouring byte and lowBit removes them. A byte of
    // 0x80 adds 1 and 0x7F adds 0, so this counts colour bytes of 128 or more.
    bright = _mm256_add_epi64(bright, _mm256_sad_epu8(high, zero));
  }
  const DifferenceRowSums tail = SumRow(difference + 4 * x, marks + x,
                                        combPicture ? combPicture + 4 * x : nullptr, pixels - x);
  return {Total(total) + tail.total, Total(comb) + tail.comb, Total(bright) + tail.bright};
}

uint32_t FieldDifferenceRowAvx2(const uint8_t* a, const uint8_t* b, int32_t pixels) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums = zero;
  int32_t x = 0;
  for (; x + 8 <= pixels; x += 8)
    sums = _mm256_add_epi64(
        sums, _mm256_sad_epu8(MaskedDifference(Load(a + 4 * x), Load(b + 4 * x)), zero));
  return Total(sums) + FieldDifferenceRow(a + 4 * x, b + 4 * x, pixels - x);
}

}  // namespace

// Calls through the table run AVX2 instructions once this has filled it, so the processor must
// support them.
void InitIvtcKernelsAvx2(IvtcKernels& kernels) {
  kernels.differenceRow = &DifferenceRowAvx2;
  kernels.combRow = &MarkCombedRgb32Avx2;
  kernels.sumRow = &SumRowAvx2;
  kernels.fieldDifferenceRow = &FieldDifferenceRowAvx2;
}
