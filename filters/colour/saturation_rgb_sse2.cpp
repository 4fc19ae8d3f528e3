/*
 * Turns rows of B G R X pixels into colour-adjusted or grey ones by 16-bit arithmetic instead of
 * table lookups. RunBlocks feeds 8 pixels at a time to a Matrix or Grey, which splits them into
 * channel words, multiplies these through its Terms, adds an offset and stores the clipped bytes.
 * The entry point first checks that the products are exact for the tables in use.
 */
#include <emmintrin.h>

#include <cstring>

#include "filters/colour/saturation_kernels.h"

namespace {

// The AVX2 routine's integer products on 8 pixels at a time.
struct Term {
  Term(const RgbSteps& steps, int table)
      : whole(_mm_set1_epi16(steps.whole[table])),
        high(_mm_set1_epi16(static_cast<int16_t>(steps.high[table]))),
        low(_mm_set1_epi16(static_cast<int16_t>(steps.low[table]))) {}
  // Multiplies by whole + (high + low / 65536) / 128, rounding the fraction to the nearest unit.
  // The fraction is only ever added, so a factor of -0.5 is whole -1 with high 64: for 10 that is
  // -10 + ((640 + 64) >> 7) = -5. The logical shift needs the fraction, with its 64, to stay below
  // 65536.
  __m128i Apply(__m128i values) const {
    const __m128i fraction =
        _mm_add_epi16(_mm_mullo_epi16(values, high), _mm_mulhi_epu16(values, low));
    return _mm_add_epi16(_mm_mullo_epi16(values, whole),
                         _mm_srli_epi16(_mm_add_epi16(fraction, _mm_set1_epi16(64)), 7));
  }
  __m128i whole, high, low;
};

// The blue, green and red bytes of 8 pixels as words, picked out of each pixel's 32 bits.
struct Channels {
  explicit Channels(const uint8_t* pixels) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    const __m128i byte = _mm_set1_epi32(0xFF);
    auto channel = [&](int shift) {
      const __m128i a = _mm_and_si128(_mm_srli_epi32(first, shift), byte);
      const __m128i b = _mm_and_si128(_mm_srli_epi32(second, shift), byte);
      // The masked values are at most 255, so the signed pack leaves them unchanged.
      return _mm_packs_epi32(a, b);
    };
    blue = channel(0);
    green = channel(8);
    red = channel(16);
  }
  __m128i blue, green, red;
};

// 8 pixels' channel words clipped to bytes and stored as B G R 0.
inline void StorePixels(__m128i blue, __m128i green, __m128i red, uint8_t* destination) {
  const __m128i zero = _mm_setzero_si128();
  // The unsigned pack does the clipping, negative words to 0 and those above 255 to 255.
  const __m128i blueRed = _mm_packus_epi16(blue, red);  // B0-7 R0-7
  const __m128i blueGreen = _mm_unpacklo_epi8(blueRed, _mm_packus_epi16(green, zero));
  const __m128i redZero = _mm_unpackhi_epi8(blueRed, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), _mm_unpacklo_epi16(blueGreen, redZero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 16),
                   _mm_unpackhi_epi16(blueGreen, redZero));
}

// Saturation keeps a large sum on its own side: 30000 + 5000 stops at 32767, shifts to 511 and is
// stored as 255, where wrapping would give a negative word and 0.
inline __m128i Shifted(__m128i sum, __m128i offset) {
  return _mm_srai_epi16(_mm_adds_epi16(sum, offset), 6);
}

// Six products stand for nine tables, since the off-diagonal ones serve two outputs each. This
// matches the plain routine only while tables 5, 6 and 7 equal 2, 3 and 1.
struct Matrix {
  explicit Matrix(const SaturationTables& t)
      : redFromRed(t.rgbSteps, 0),
        fromGreen(t.rgbSteps, 1),
        fromBlue(t.rgbSteps, 2),
        fromRed(t.rgbSteps, 3),
        greenFromGreen(t.rgbSteps, 4),
        blueFromBlue(t.rgbSteps, 8),
        red(_mm_set1_epi16(static_cast<int16_t>(t.redOffset))),
        green(_mm_set1_epi16(static_cast<int16_t>(t.greenOffset))),
        blue(_mm_set1_epi16(static_cast<int16_t>(t.blueOffset))) {}
  void Apply(const uint8_t* source, uint8_t* destination) const {
    const Channels in(source);
    const __m128i rr = redFromRed.Apply(in.red), xr = fromRed.Apply(in.red);
    const __m128i gg = greenFromGreen.Apply(in.green), xg = fromGreen.Apply(in.green);
    const __m128i bb = blueFromBlue.Apply(in.blue), xb = fromBlue.Apply(in.blue);
    StorePixels(Shifted(_mm_add_epi16(_mm_add_epi16(xr, xg), bb), blue),
                Shifted(_mm_add_epi16(_mm_add_epi16(xr, gg), xb), green),
                Shifted(_mm_add_epi16(_mm_add_epi16(rr, xg), xb), red), destination);
  }
  Term redFromRed, fromGreen, fromBlue, fromRed, greenFromGreen, blueFromBlue;
  __m128i red, green, blue;
};

struct Grey {
  explicit Grey(const SaturationTables& t)
      : fromRed(t.rgbSteps, 0),
        fromGreen(t.rgbSteps, 1),
        fromBlue(t.rgbSteps, 2),
        offset(_mm_set1_epi16(static_cast<int16_t>(t.lumaOffset))) {}
  void Apply(const uint8_t* source, uint8_t* destination) const {
    const Channels in(source);
    const __m128i grey =
        Shifted(_mm_add_epi16(_mm_add_epi16(fromRed.Apply(in.red), fromGreen.Apply(in.green)),
                              fromBlue.Apply(in.blue)),
                offset);
    StorePixels(grey, grey, grey, destination);
  }
  Term fromRed, fromGreen, fromBlue;
  __m128i offset;
};

// The last 8 pixels are read before anything is written and stored last, as on AVX2.
template <class Block>
void RunBlocks(const uint8_t* source, uint8_t* destination, int32_t n, const Block& block) {
  // Needs n >= 8, or the offset turns negative. With n = 20 the loop writes pixels 0 to 15 and the
  // saved block covers 12 to 19; reading it after the loop would convert 12 to 15 twice in place.
  const int32_t last = 4 * (n - 8);
  alignas(16) uint8_t lastOut[32];
  block.Apply(source + last, lastOut);
  for (int32_t x = 0; x < last; x += 32) block.Apply(source + x, destination + x);
  std::memcpy(destination + last, lastOut, sizeof lastOut);
}

}  // namespace

bool SaturationRgbProductsRowSse2(const uint8_t* source, uint8_t* destination, int32_t n,
                                  const SaturationTables& tables, bool grey) {
  // On false nothing has been written, so the caller can still run its table loop over the whole
  // row.
  if (!(grey ? tables.rgbSteps.grey : tables.rgbSteps.colour) || n < 8) return false;
  if (grey)
    RunBlocks(source, destination, n, Grey(tables));
  else
    RunBlocks(source, destination, n, Matrix(tables));
  return true;
}
