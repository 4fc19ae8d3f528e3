#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "filters/colour/saturation_kernels.h"
#include "filters/colour/saturation_steps.h"

namespace {

// One pixel's four 32-bit sums (B', G', R', X') before the shift.
inline __m128i ColourSums(const uint8_t* pixel, const SaturationTables& t) {
  const uint8_t b = pixel[0], g = pixel[1], r = pixel[2];
  return _mm_setr_epi32(t.k[6][r] + t.k[7][g] + t.k[8][b] + t.blueOffset,
                        t.k[3][r] + t.k[4][g] + t.k[5][b] + t.greenOffset,
                        t.k[0][r] + t.k[1][g] + t.k[2][b] + t.redOffset, 0);
}

inline __m128i GreySums(const uint8_t* pixel, const SaturationTables& t) {
  const int32_t sum = t.k[0][pixel[2]] + t.k[1][pixel[1]] + t.k[2][pixel[0]] + t.lumaOffset;
  return _mm_setr_epi32(sum, sum, sum, 0);
}

// Shifts two pixels' sums and clips them to bytes through the saturating packs.
inline void StorePair(__m128i first, __m128i second, uint8_t* destination) {
  const __m128i words = _mm_packs_epi32(_mm_srai_epi32(first, 6), _mm_srai_epi32(second, 6));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packus_epi16(words, words));
}

// One step in 16-bit lanes: the product factor * i (exact below 2^16) is clamped, in the
// sign-flipped domain where signed min and max order unsigned values, to the inputs that reach
// the bounds, moved by the offset into 0..25599, and divided by 100 as (v * 5243) >> 19.
struct Step {
  explicit Step(const LinearByteMap& map) {
    const int32_t lowest = std::clamp(100 * map.low - map.offset, 0, 65535);
    const int32_t highest = std::clamp(100 * map.high + 99 - map.offset, 0, 65535);
    factor = _mm_set1_epi16(static_cast<int16_t>(map.factor));
    low = _mm_set1_epi16(static_cast<int16_t>(lowest - 32768));
    high = _mm_set1_epi16(static_cast<int16_t>(highest - 32768));
    // Undoes the sign flip and adds the offset, modulo 2^16.
    shift = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(map.offset + 32768)));
  }
  __m128i Apply(__m128i values) const {
    __m128i v = _mm_xor_si128(_mm_mullo_epi16(values, factor), _mm_set1_epi16(-32768));
    v = _mm_min_epi16(_mm_max_epi16(v, low), high);
    v = _mm_add_epi16(v, shift);
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(5243)), 3);
  }
  __m128i factor, low, high, shift;
};

__m128i Alternate16(int32_t even, int32_t odd) {
  return _mm_setr_epi16(static_cast<int16_t>(even), static_cast<int16_t>(odd),
                        static_cast<int16_t>(even), static_cast<int16_t>(odd),
                        static_cast<int16_t>(even), static_cast<int16_t>(odd),
                        static_cast<int16_t>(even), static_cast<int16_t>(odd));
}

__m128i AlternateBytes(int32_t even, int32_t odd) {
  return _mm_set1_epi16(static_cast<int16_t>((odd << 8) | even));
}

// Runs `block` over the row 16 bytes at a time. The last block is read before anything is
// written and stored last, overlapping the one before it from an even byte, so that rows whose
// length is no multiple of 16 need no byte loop even when they are mapped in place.
template <class Block>
int32_t MapBlocks(const uint8_t* source, uint8_t* destination, int32_t n, const Block& block) {
  if (n < 16) return 0;
  const int32_t last = (n - 16) & ~1;
  const __m128i lastIn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + last));
  for (int32_t x = 0; x < last; x += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x),
                     block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + last), block(lastIn));
  return last + 16;
}

template <bool kLifted>
int32_t MapUnclamped(const uint8_t* source, uint8_t* destination, int32_t n, const ByteMaps& maps) {
  const int32_t evenLift = LiftOf(maps.even), oddLift = LiftOf(maps.odd);
  const __m128i factor = Alternate16(maps.even.factor, maps.odd.factor);
  const __m128i offset =
      Alternate16(maps.even.offset + 100 * evenLift, maps.odd.offset + 100 * oddLift);
  const __m128i lift = Alternate16(evenLift, oddLift);
  const __m128i low = AlternateBytes(maps.even.low, maps.odd.low);
  const __m128i high = AlternateBytes(maps.even.high, maps.odd.high);
  const __m128i divide = _mm_set1_epi16(5243), zero = _mm_setzero_si128();
  auto step = [&](__m128i values) {
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(values, factor), offset);
    const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(v, divide), 3);
    return kLifted ? _mm_subs_epu16(quotient, lift) : quotient;
  };
  return MapBlocks(source, destination, n, [&](__m128i in) {
    const __m128i out =
        _mm_packus_epi16(step(_mm_unpacklo_epi8(in, zero)), step(_mm_unpackhi_epi8(in, zero)));
    return _mm_min_epu8(_mm_max_epu8(out, low), high);
  });
}

int32_t MapClamped(const uint8_t* source, uint8_t* destination, int32_t n, const ByteMaps& maps) {
  const Step even(maps.even), odd(maps.odd);
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  return MapBlocks(source, destination, n, [&](__m128i in) {
    const __m128i evens = even.Apply(_mm_and_si128(in, lowBytes));
    const __m128i odds = odd.Apply(_mm_srli_epi16(in, 8));
    return _mm_or_si128(evens, _mm_slli_epi16(odds, 8));
  });
}

}  // namespace

void SaturationMapBytesRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                               const ByteMaps& maps) {
  if (!maps.even.exact || !maps.odd.exact) {
    SaturationMapBytesRow(source, destination, n, maps);
    return;
  }
  int32_t x;
  if (!FitsUnclamped(maps.even) || !FitsUnclamped(maps.odd))
    x = MapClamped(source, destination, n, maps);
  else if (LiftOf(maps.even) == 0 && LiftOf(maps.odd) == 0)
    x = MapUnclamped<false>(source, destination, n, maps);
  else
    x = MapUnclamped<true>(source, destination, n, maps);
  // What is left (a short row, or the odd last byte) starts on an even byte, so its even and odd
  // bytes keep their tables.
  SaturationMapBytesRow(source + x, destination + x, n - x, maps);
}

void SaturationRgbColourRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                                const SaturationTables& tables) {
  if (SaturationRgbProductsRowSse2(source, destination, n, tables, false)) return;
  int32_t x = 0;
  for (; x + 2 <= n; x += 2)
    StorePair(ColourSums(source + 4 * x, tables), ColourSums(source + 4 * x + 4, tables),
              destination + 4 * x);
  SaturationRgbColourRow(source + 4 * x, destination + 4 * x, n - x, tables);
}

void SaturationRgbGreyRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                              const SaturationTables& tables) {
  if (SaturationRgbProductsRowSse2(source, destination, n, tables, true)) return;
  int32_t x = 0;
  for (; x + 2 <= n; x += 2)
    StorePair(GreySums(source + 4 * x, tables), GreySums(source + 4 * x + 4, tables),
              destination + 4 * x);
  SaturationRgbGreyRow(source + 4 * x, destination + 4 * x, n - x, tables);
}
