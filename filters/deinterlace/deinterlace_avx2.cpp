// The two-row averages and the three-tap vertical filter on 32 bytes per step where the processor
// has AVX2. Each routine gives the bytes of the SSE2 one it replaces: the averages keep their
// rounding, and (above + 2 middle + below + 2) >> 2 is exact on every path. Rows end with one
// vector block that overlaps the one before it instead of a byte-by-byte tail.
#include <immintrin.h>

#include <cstring>

#include "filters/deinterlace/deinterlace_kernels.h"

namespace {

inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store32(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m256i Complement32(__m256i v) { return _mm256_xor_si256(v, _mm256_set1_epi8(-1)); }
inline __m128i Complement16(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi8(-1)); }

// (a + b + 1) >> 1, or (a + b) >> 1: the complement of the rounding average of the complements.
template <bool kRoundUp>
inline __m256i Average32(__m256i a, __m256i b) {
  if constexpr (kRoundUp) return _mm256_avg_epu8(a, b);
  return Complement32(_mm256_avg_epu8(Complement32(a), Complement32(b)));
}
template <bool kRoundUp>
inline __m128i Average16(__m128i a, __m128i b) {
  if constexpr (kRoundUp) return _mm_avg_epu8(a, b);
  return Complement16(_mm_avg_epu8(Complement16(a), Complement16(b)));
}

// The output may be written over an input (the in-place blend), so the overlapping last block is
// computed before the loop writes over the bytes it reads.
template <bool kRoundUp>
void AverageRows32(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes) {
  if (bytes >= 32) {
    const size_t last = bytes - 32;
    const __m256i end = Average32<kRoundUp>(Load32(a + last), Load32(b + last));
    for (size_t i = 0; i < last; i += 32)
      Store32(out + i, Average32<kRoundUp>(Load32(a + i), Load32(b + i)));
    Store32(out + last, end);
  } else if (bytes >= 16) {
    const size_t last = bytes - 16;
    const __m128i end = Average16<kRoundUp>(Load16(a + last), Load16(b + last));
    Store16(out, Average16<kRoundUp>(Load16(a), Load16(b)));
    Store16(out + last, end);
  } else {
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>((a[i] + b[i] + (kRoundUp ? 1 : 0)) >> 1);
  }
}

// (above + 2 middle + below + 2) >> 2: the rounding average of the middle and the truncating
// average of the outer rows is exactly that, since the bit the truncation drops never carries
// past the final shift. The truncating average is taken as the complement of the rounding
// average of the complements, which neighbouring rows share.
inline __m256i TrilinearOfComplements32(__m256i aboveComplement, __m256i middle,
                                        __m256i belowComplement) {
  return _mm256_avg_epu8(Complement32(_mm256_avg_epu8(aboveComplement, belowComplement)), middle);
}

inline __m256i Trilinear32(__m256i above, __m256i middle, __m256i below) {
  return TrilinearOfComplements32(Complement32(above), middle, Complement32(below));
}

inline __m128i Trilinear16(__m128i above, __m128i middle, __m128i below) {
  return _mm_avg_epu8(Complement16(_mm_avg_epu8(Complement16(above), Complement16(below))), middle);
}

// The output never overlaps the inputs, so the last block may simply write bytes again.
void TrilinearRow32(uint8_t* out, const uint8_t* above, const uint8_t* middle, const uint8_t* below,
                    size_t bytes) {
  if (bytes >= 32) {
    size_t i = 0;
    for (; i + 32 < bytes; i += 32)
      Store32(out + i, Trilinear32(Load32(above + i), Load32(middle + i), Load32(below + i)));
    i = bytes - 32;
    Store32(out + i, Trilinear32(Load32(above + i), Load32(middle + i), Load32(below + i)));
  } else if (bytes >= 16) {
    const size_t last = bytes - 16;
    Store16(out, Trilinear16(Load16(above), Load16(middle), Load16(below)));
    Store16(out + last,
            Trilinear16(Load16(above + last), Load16(middle + last), Load16(below + last)));
  } else {
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>((above[i] + 2 * middle[i] + below[i] + 2) >> 2);
  }
}

void TrilinearPair32(uint8_t* out0, uint8_t* out1, const uint8_t* r0, const uint8_t* r1,
                     const uint8_t* r2, const uint8_t* r3, size_t bytes) {
  if (bytes < 32) {
    TrilinearRow32(out0, r0, r1, r2, bytes);
    TrilinearRow32(out1, r1, r2, r3, bytes);
    return;
  }
  const auto pair = [&](size_t i) {
    const __m256i x1 = Load32(r1 + i), x2 = Load32(r2 + i);
    Store32(out0 + i, TrilinearOfComplements32(Complement32(Load32(r0 + i)), x1, Complement32(x2)));
    Store32(out1 + i, TrilinearOfComplements32(Complement32(x1), x2, Complement32(Load32(r3 + i))));
  };
  for (size_t i = 0; i + 32 < bytes; i += 32) pair(i);
  pair(bytes - 32);
}

}  // namespace

// Only the routines whose bytes the current slot already gives are replaced: the averages keep
// the rounding the slot is named for, whichever lower path filled it.
void InitDeinterlaceKernelsAvx2(DeinterlaceKernels& kernels, const CpuFeatures& cpu) {
  if (!cpu.avx2) return;
  kernels.averageDown = &AverageRows32<false>;
  kernels.averageUp = &AverageRows32<true>;
  kernels.averageUpAligned = &AverageRows32<true>;
  kernels.trilinear = &TrilinearRow32;
  kernels.trilinearPair = &TrilinearPair32;
}
