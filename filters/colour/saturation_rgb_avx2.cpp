#include <immintrin.h>

#include <cstring>

#include "filters/colour/saturation_kernels.h"

namespace {

// One table as its integer product in 16-bit lanes (the input bytes widened to words).
struct Term {
  Term(const RgbSteps& steps, int table)
      : whole(_mm256_set1_epi16(steps.whole[table])),
        high(_mm256_set1_epi16(static_cast<int16_t>(steps.high[table]))),
        low(_mm256_set1_epi16(static_cast<int16_t>(steps.low[table]))) {}
  __m256i Apply(__m256i values) const {
    const __m256i fraction =
        _mm256_add_epi16(_mm256_mullo_epi16(values, high), _mm256_mulhi_epu16(values, low));
    return _mm256_add_epi16(
        _mm256_mullo_epi16(values, whole),
        _mm256_srli_epi16(_mm256_add_epi16(fraction, _mm256_set1_epi16(64)), 7));
  }
  __m256i whole, high, low;
};

// The blue, green and red bytes of 16 pixels, widened to words.
struct Channels {
  explicit Channels(const uint8_t* pixels) {
    // Per 128-bit half: the four blue bytes, the four green, the four red, the four fourth.
    const __m256i gather = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0,
                                            4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    auto sorted = [&](const uint8_t* eight) {
      const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(eight));
      return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(in, gather), order);
    };
    // first: B0-7 G0-7 | R0-7 X0-7; second the same for pixels 8-15.
    const __m256i first = sorted(pixels), second = sorted(pixels + 32);
    const __m256i blueRed = _mm256_unpacklo_epi64(first, second);  // B0-15 | R0-15
    const __m256i greens = _mm256_unpackhi_epi64(first, second);   // G0-15 | X
    blue = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(blueRed));
    red = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(blueRed, 1));
    green = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(greens));
  }
  __m256i blue, green, red;
};

// 16 pixels' channel words clipped to bytes and stored as B G R 0.
inline void StorePixels(__m256i blue, __m256i green, __m256i red, uint8_t* destination) {
  // Per half, pixels 0-7 (low) and 8-15 (high) of the words.
  const __m256i blueRedBytes = _mm256_packus_epi16(blue, red);  // B0-7 R0-7 | B8-15 R8-15
  const __m256i greenBytes = _mm256_packus_epi16(green, _mm256_setzero_si256());
  const __m256i blueGreen = _mm256_unpacklo_epi8(blueRedBytes, greenBytes);
  const __m256i redZero = _mm256_unpackhi_epi8(blueRedBytes, _mm256_setzero_si256());
  const __m256i low = _mm256_unpacklo_epi16(blueGreen, redZero);   // pixels 0-3 | 8-11
  const __m256i high = _mm256_unpackhi_epi16(blueGreen, redZero);  // pixels 4-7 | 12-15
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination),
                      _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 32),
                      _mm256_permute2x128_si256(low, high, 0x31));
}

// The grey weights on 16 pixels, the same way.
struct Grey {
  explicit Grey(const SaturationTables& t)
      : fromRed(t.rgbSteps, 0),
        fromGreen(t.rgbSteps, 1),
        fromBlue(t.rgbSteps, 2),
        offset(_mm256_set1_epi16(static_cast<int16_t>(t.lumaOffset))) {}
  void Apply(const uint8_t* source, uint8_t* destination) const {
    const Channels in(source);
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(fromRed.Apply(in.red), fromGreen.Apply(in.green)),
                         fromBlue.Apply(in.blue));
    const __m256i grey = _mm256_srai_epi16(_mm256_adds_epi16(sum, offset), 6);
    StorePixels(grey, grey, grey, destination);
  }
  Term fromRed, fromGreen, fromBlue;
  __m256i offset;
};

// The matrix on 16 pixels. The three sums wrap in 16 bits (they fit), the offsets are added
// with saturation, which the clip after the shift turns into the plain routine's clip.
struct Matrix {
  explicit Matrix(const SaturationTables& t)
      : redFromRed(t.rgbSteps, 0),
        fromGreen(t.rgbSteps, 1),
        fromBlue(t.rgbSteps, 2),
        fromRed(t.rgbSteps, 3),
        greenFromGreen(t.rgbSteps, 4),
        blueFromBlue(t.rgbSteps, 8),
        red(_mm256_set1_epi16(static_cast<int16_t>(t.redOffset))),
        green(_mm256_set1_epi16(static_cast<int16_t>(t.greenOffset))),
        blue(_mm256_set1_epi16(static_cast<int16_t>(t.blueOffset))) {}

  void Apply(const uint8_t* source, uint8_t* destination) const {
    const Channels in(source);
    const __m256i r = in.red, g = in.green, b = in.blue;

    const __m256i rr = redFromRed.Apply(r), xr = fromRed.Apply(r);
    const __m256i gg = greenFromGreen.Apply(g), xg = fromGreen.Apply(g);
    const __m256i bb = blueFromBlue.Apply(b), xb = fromBlue.Apply(b);
    auto channel = [](__m256i sum, __m256i offset) {
      return _mm256_srai_epi16(_mm256_adds_epi16(sum, offset), 6);
    };
    const __m256i outRed = channel(_mm256_add_epi16(_mm256_add_epi16(rr, xg), xb), red);
    const __m256i outGreen = channel(_mm256_add_epi16(_mm256_add_epi16(xr, gg), xb), green);
    const __m256i outBlue = channel(_mm256_add_epi16(_mm256_add_epi16(xr, xg), bb), blue);

    StorePixels(outBlue, outGreen, outRed, destination);
  }

  Term redFromRed, fromGreen, fromBlue, fromRed, greenFromGreen, blueFromBlue;
  __m256i red, green, blue;
};

// The last 16 pixels are read before anything is written and stored last, overlapping the
// block before them, so that rows done in place need no pixel loop.
template <class Block>
void RunBlocks(const uint8_t* source, uint8_t* destination, int32_t n, const Block& block) {
  const int32_t last = 4 * (n - 16);
  alignas(32) uint8_t lastOut[64];
  block.Apply(source + last, lastOut);
  for (int32_t x = 0; x < last; x += 64) block.Apply(source + x, destination + x);
  std::memcpy(destination + last, lastOut, sizeof lastOut);
}

}  // namespace

void SaturationRgbColourRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                                const SaturationTables& tables) {
  if (!tables.rgbSteps.colour || n < 16)
    SaturationRgbColourRowSse2(source, destination, n, tables);
  else
    RunBlocks(source, destination, n, Matrix(tables));
}

void SaturationRgbGreyRowAvx2(const uint8_t* source, uint8_t* destination, int32_t n,
                              const SaturationTables& tables) {
  if (!tables.rgbSteps.grey || n < 16)
    SaturationRgbGreyRowSse2(source, destination, n, tables);
  else
    RunBlocks(source, destination, n, Grey(tables));
}
