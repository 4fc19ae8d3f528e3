// Vector routines of Deinterlace. The MMX and integer-SSE paths are written with SSE2 registers
// but keep the results of their own paths: the integer-SSE average rounds up like pavgb, the MMX
// one truncates. Wider blocks than the original paths' are used where they give the same bytes.
#include "filters/deinterlace/deinterlace_kernels.h"
#include "platform/sse2.h"

namespace {

using namespace sse2;

inline __m128i Complement(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi8(-1)); }

// (a + b) >> 1 as the complement of the rounding average of the complements.
inline __m128i AverageRoundDown(__m128i a, __m128i b) {
  return Complement(AverageUp(Complement(a), Complement(b)));
}

// The 8- and 4-byte blocks and byte tail shared by the averages after their wide loop.
template <bool kRoundUp>
void AverageTail(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t i, size_t bytes) {
  const auto average = [](__m128i x, __m128i y) {
    return kRoundUp ? AverageUp(x, y) : AverageRoundDown(x, y);
  };
  for (; i + 8 <= bytes; i += 8) Store8(out + i, average(Load8(a + i), Load8(b + i)));
  for (; i + 4 <= bytes; i += 4) Store4(out + i, average(Load4(a + i), Load4(b + i)));
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + (kRoundUp ? 1 : 0)) >> 1);
}

// (above + 2 middle + below + 2) >> 2 byte by byte: the rounding average of the middle and the
// truncating average of the outer rows is exactly that, since the bit the truncation drops
// never carries past the final shift. The truncating average is taken as the complement of the
// rounding average of the complements, which neighbouring rows share.
inline __m128i TrilinearOfComplements(__m128i aboveComplement, __m128i middle,
                                      __m128i belowComplement) {
  return _mm_avg_epu8(Complement(_mm_avg_epu8(aboveComplement, belowComplement)), middle);
}

inline __m128i Trilinear16(__m128i above, __m128i middle, __m128i below) {
  return TrilinearOfComplements(Complement(above), middle, Complement(below));
}

// (above + 2 middle + below + 2) >> 2 on eight bytes widened to 16 bits.
inline __m128i Trilinear8(__m128i above, __m128i middle, __m128i below) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i two = _mm_set1_epi16(2);
  const __m128i a = _mm_unpacklo_epi8(above, zero);
  const __m128i m = _mm_unpacklo_epi8(middle, zero);
  const __m128i c = _mm_unpacklo_epi8(below, zero);
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, c), _mm_add_epi16(_mm_add_epi16(m, m), two));
  return _mm_srli_epi16(sum, 2);
}

void AverageRowsRoundUpAligned16(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    StoreAligned(out + i, AverageUp(LoadAligned(a + i), LoadAligned(b + i)));
  }
  AverageTail<true>(out, a, b, i, bytes);
}

void AverageRowsRoundUpUnaligned16(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) Store(out + i, AverageUp(Load(a + i), Load(b + i)));
  AverageTail<true>(out, a, b, i, bytes);
}

// pavgb on 16 bytes gives the bytes the 8-byte blocks give, in half the steps.
void AverageRowsRoundUpBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  AverageRowsRoundUpUnaligned16(out, a, b, bytes);
}

void AverageRowsRoundDownBlocks(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) Store(out + i, AverageRoundDown(Load(a + i), Load(b + i)));
  AverageTail<false>(out, a, b, i, bytes);
}

void TrilinearRowBlocks(uint8_t* out, const uint8_t* above, const uint8_t* middle,
                        const uint8_t* below, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16)
    Store(out + i, Trilinear16(Load(above + i), Load(middle + i), Load(below + i)));
  for (; i + 8 <= bytes; i += 8) {
    const __m128i v = Trilinear8(Load8(above + i), Load8(middle + i), Load8(below + i));
    Store8(out + i, _mm_packus_epi16(v, v));
  }
  for (; i + 4 <= bytes; i += 4) {
    const __m128i v = Trilinear8(Load4(above + i), Load4(middle + i), Load4(below + i));
    Store4(out + i, _mm_packus_epi16(v, v));
  }
  for (; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
}

void TrilinearPairBlocks(uint8_t* out0, uint8_t* out1, const uint8_t* r0, const uint8_t* r1,
                         const uint8_t* r2, const uint8_t* r3, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x1 = Load(r1 + i), x2 = Load(r2 + i);
    Store(out0 + i, TrilinearOfComplements(Complement(Load(r0 + i)), x1, Complement(x2)));
    Store(out1 + i, TrilinearOfComplements(Complement(x1), x2, Complement(Load(r3 + i))));
  }
  TrilinearRowBlocks(out0 + i, r0 + i, r1 + i, r2 + i, bytes - i);
  TrilinearRowBlocks(out1 + i, r1 + i, r2 + i, r3 + i, bytes - i);
}

}  // namespace

// The ladder in ascending order: each path replaces what the one below it chose.
void InitDeinterlaceKernelsSse2(DeinterlaceKernels& kernels, const CpuFeatures& cpu) {
  if (cpu.mmx) {
    kernels.averageDown = &AverageRowsRoundDownBlocks;
    kernels.trilinear = &TrilinearRowBlocks;
    kernels.trilinearPair = &TrilinearPairBlocks;
    kernels.rgbAverageClearsX = false;
    kernels.rgbTrilinearKeepsX = false;
  }
  if (cpu.integerSse || cpu.sse2) {
    kernels.averageUp = &AverageRowsRoundUpBlocks;
    kernels.averagesRoundUp = true;
    kernels.rgbAverageClearsX = false;
  }
  if (cpu.sse2) {
    kernels.averageUp = &AverageRowsRoundUpUnaligned16;
    kernels.averageUpAligned = &AverageRowsRoundUpAligned16;
    kernels.trilinear = &TrilinearRowBlocks;
    kernels.trilinearPair = &TrilinearPairBlocks;
    kernels.rgbTrilinearKeepsX = false;
    kernels.wholeBlockRows = true;
  }
}
