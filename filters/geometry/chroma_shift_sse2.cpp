// Vector routine of Chroma Shift: the byte merge in 16-byte steps.
#include <emmintrin.h>

#include "filters/geometry/chroma_shift_kernels.h"

namespace {

void MergeBytesSse2(uint8_t* out, const uint8_t* in, const uint8_t* from, size_t bytes,
                    uint32_t mask) {
  const __m128i m = _mm_set1_epi32(static_cast<int32_t>(mask));
  size_t j = 0;
  for (; j + 16 <= bytes; j += 16) {
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
    const __m128i taken = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                     _mm_or_si128(_mm_andnot_si128(m, kept), _mm_and_si128(m, taken)));
  }
  for (; j < bytes; ++j) {
    const auto b = static_cast<uint8_t>(mask >> (8 * (j % 4)));
    out[j] = static_cast<uint8_t>((in[j] & ~b) | (from[j] & b));
  }
}

}  // namespace

void InitChromaShiftKernelsSse2(ChromaShiftKernels& kernels, const CpuFeatures& cpu) {
  if (cpu.sse2) kernels.merge = &MergeBytesSse2;
}
