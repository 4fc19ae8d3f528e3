// SSE2 routines of IVTC: every one gives the plain routine's bytes and sums.
#include "filters/deinterlace/comb_map.h"
#include "filters/telecine/ivtc_kernels.h"
#include "platform/sse2.h"

namespace {

// The B, G, R bytes of every 32-bit pixel.
inline __m128i ColourBytes() { return _mm_set1_epi32(0x00FFFFFF); }
inline __m128i MaskedDifference(__m128i a, __m128i b) {
  return _mm_and_si128(sse2::AbsDiff(a, b), _mm_set1_epi32(0x00FCFCFC));
}
// The two 64-bit lanes of byte sums added.
inline uint32_t Total(__m128i sums) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) +
                               _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// 16 bytes at a time; the tail in plain code. Rounds up, like the packed average instruction.
void AverageRowsUpSse2(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(x, y));
  }
  AverageRowsUp(out + i, a + i, b + i, bytes - i);
}

void DifferenceRowSse2(uint8_t* out, const uint8_t* row, const uint8_t* next, int32_t pixels) {
  int32_t x = 0;
  for (; x + 4 <= pixels; x += 4)
    sse2::Store(out + 4 * x, MaskedDifference(sse2::Load(row + 4 * x), sse2::Load(next + 4 * x)));
  DifferenceRow(out + 4 * x, row + 4 * x, next + 4 * x, pixels - x);
}

// Four map bytes (0 or 1) widened to all-set or all-clear 32-bit lanes.
inline __m128i MarkLanes(const uint8_t* marks) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(sse2::Load4(marks), zero), zero);
  return _mm_sub_epi32(zero, lanes);
}

DifferenceRowSums SumRowSse2(const uint8_t* difference, const uint8_t* marks, uint8_t* combPicture,
                             int32_t pixels) {
  const __m128i zero = _mm_setzero_si128(), lowBit = _mm_set1_epi8(1);
  __m128i total = zero, comb = zero, bright = zero;
  int32_t x = 0;
  for (; x + 4 <= pixels; x += 4) {
    const __m128i d = sse2::Load(difference + 4 * x);
    const __m128i kept = _mm_and_si128(d, MarkLanes(marks + x));
    if (combPicture) sse2::Store(combPicture + 4 * x, kept);
    const __m128i colour = _mm_and_si128(d, ColourBytes());
    total = _mm_add_epi64(total, _mm_sad_epu8(d, zero));
    comb = _mm_add_epi64(comb, _mm_sad_epu8(_mm_and_si128(kept, ColourBytes()), zero));
    // The top bit of each byte, moved to its bottom bit.
    const __m128i high = _mm_and_si128(_mm_srli_epi16(colour, 7), lowBit);
    bright = _mm_add_epi64(bright, _mm_sad_epu8(high, zero));
  }
  const DifferenceRowSums tail = SumRow(difference + 4 * x, marks + x,
                                        combPicture ? combPicture + 4 * x : nullptr, pixels - x);
  return {Total(total) + tail.total, Total(comb) + tail.comb, Total(bright) + tail.bright};
}

uint32_t FieldDifferenceRowSse2(const uint8_t* a, const uint8_t* b, int32_t pixels) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  int32_t x = 0;
  for (; x + 4 <= pixels; x += 4)
    sums = _mm_add_epi64(
        sums, _mm_sad_epu8(MaskedDifference(sse2::Load(a + 4 * x), sse2::Load(b + 4 * x)), zero));
  return Total(sums) + FieldDifferenceRow(a + 4 * x, b + 4 * x, pixels - x);
}

// One pixel's B, G, R, X terms as 16-bit lanes; saturating additions give the plain clamped
// bytes: only a sum far above 255 << 6 can saturate, and it still packs to 255.
inline __m128i Terms(const int16_t (&terms)[4]) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(terms));
}

template <int kY0, int kU, int kY1, int kV>
void PackedToRgbSse2(uint8_t* rgb, const uint8_t* packed, int32_t width,
                     const YuvToRgbTables& tables) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    __m128i pixels[2];
    for (int k = 0; k < 2; ++k) {
      const uint8_t* pair = packed + 2 * x + 4 * k;
      const __m128i chroma =
          _mm_adds_epi16(Terms(tables.uTerms[pair[kU]]), Terms(tables.vTerms[pair[kV]]));
      const __m128i first = _mm_adds_epi16(Terms(tables.yTerms[pair[kY0]]), chroma);
      const __m128i second = _mm_adds_epi16(Terms(tables.yTerms[pair[kY1]]), chroma);
      pixels[k] = _mm_srai_epi16(_mm_unpacklo_epi64(first, second), 6);
    }
    sse2::Store(rgb + 4 * x, _mm_packus_epi16(pixels[0], pixels[1]));
  }
  if (x < width) {
    if (kY0 == 0)
      YuyvToRgbRow(rgb + 4 * x, packed + 2 * x, width - x, tables);
    else
      UyvyToRgbRow(rgb + 4 * x, packed + 2 * x, width - x, tables);
  }
}

}  // namespace

void InitIvtcKernelsSse2(IvtcKernels& kernels) {
  kernels.yuyvToRgb = &PackedToRgbSse2<0, 1, 2, 3>;
  kernels.uyvyToRgb = &PackedToRgbSse2<1, 0, 3, 2>;
  kernels.differenceRow = &DifferenceRowSse2;
  kernels.combRow = &MarkCombedRgb32Sse2;
  kernels.sumRow = &SumRowSse2;
  kernels.fieldDifferenceRow = &FieldDifferenceRowSse2;
  kernels.averageUp = &AverageRowsUpSse2;
}
