// Loads, stores and byte operations shared by every SSE2 row routine (the *_sse2.cpp files).
// The helpers have internal linkage: a file built for a wider instruction set may include
// this header without lending its own code to files built for SSE2 alone.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace sse2 {
namespace {

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// For 16-byte aligned addresses only.
inline __m128i LoadAligned(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreAligned(uint8_t* p, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}
// The low 8 or 4 bytes of a register.
inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void Store4(uint8_t* p, __m128i v) {
  const int32_t w = _mm_cvtsi128_si32(v);
  std::memcpy(p, &w, 4);
}

// |a - b| per byte.
inline __m128i AbsDiff(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
// mask ? a : b, with the bits of each mask lane all set or all clear.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_xor_si128(b, _mm_and_si128(mask, _mm_xor_si128(a, b)));
}
// The two-row averages: (a + b + 1) >> 1 and (a + b) >> 1 per byte; the truncating one is the
// rounding one minus the bit it rounded up.
inline __m128i AverageUp(__m128i a, __m128i b) { return _mm_avg_epu8(a, b); }
inline __m128i AverageDown(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

}  // namespace
}  // namespace sse2
