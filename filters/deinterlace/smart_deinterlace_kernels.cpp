/*
 * Averages each pixel with the one below it, marks combed pixels, and later picks between source
 * and average by the map. Both rounding variants come from the same templates, and the named
 * functions wrap them so that they fit the table's function pointers. InitSmartDeinterlaceKernels
 * must fill that table before SmartRoutinesOf reads it, as its roundsUp flag decides which variant
 * a frame gets.
 */
#include "filters/deinterlace/smart_deinterlace_kernels.h"

#include <cstring>

#include "filters/deinterlace/comb_map.h"

namespace {

template <bool kRoundUp>
inline void BlendPixel(uint8_t* out, const uint8_t* row, const uint8_t* below) {
  // The bytes widen to int before the sum, so 255 + 255 cannot wrap. For 10 and 13 the result is
  // 11 rounding down and 12 rounding up.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((row[i] + below[i] + kRoundUp) >> 1);
  out[3] = kRoundUp ? static_cast<uint8_t>((row[3] + below[3] + 1) >> 1) : row[3];
}

template <bool kRoundUp>
void Pass(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
          const uint8_t* below, int32_t pixels, uint8_t threshold) {
  for (int32_t x = 0; x < pixels; ++x)
    BlendPixel<kRoundUp>(blend + 4 * x, row + 4 * x, below + 4 * x);
  MarkCombedRgb32(map, above, row, below, pixels, threshold);
}

template <bool kRoundUp>
void Blend(uint8_t* blend, const uint8_t* row, const uint8_t* below, int32_t pixels) {
  for (int32_t x = 0; x < pixels; ++x)
    BlendPixel<kRoundUp>(blend + 4 * x, row + 4 * x, below + 4 * x);
}

}  // namespace

void SmartPassRoundDown(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                        const uint8_t* below, int32_t pixels, uint8_t threshold) {
  Pass<false>(blend, map, above, row, below, pixels, threshold);
}

void SmartPassRoundUp(uint8_t* blend, uint8_t* map, const uint8_t* above, const uint8_t* row,
                      const uint8_t* below, int32_t pixels, uint8_t threshold) {
  Pass<true>(blend, map, above, row, below, pixels, threshold);
}

void SmartBlendRoundDown(uint8_t* blend, const uint8_t* row, const uint8_t* below, int32_t pixels) {
  Blend<false>(blend, row, below, pixels);
}

void SmartBlendRoundUp(uint8_t* blend, const uint8_t* row, const uint8_t* below, int32_t pixels) {
  Blend<true>(blend, row, below, pixels);
}

void SmartSelect(uint8_t* out, const uint8_t* source, const uint8_t* blend, const uint8_t* map,
                 int32_t pixels) {
  for (int32_t x = 0; x < pixels; ++x) {
    const uint8_t* from = map[x] != 0 ? blend + 4 * x : source + 4 * x;
    // When out is source, an unmapped pixel is already in place, and memcpy must not be given
    // overlapping ranges.
    if (from != out + 4 * x) std::memcpy(out + 4 * x, from, 4);
  }
}

void InitSmartDeinterlaceKernels(SmartDeinterlaceKernels& kernels, const CpuFeatures& cpu) {
  kernels = {&SmartPassRoundDown, &SmartPassRoundUp, &SmartBlendRoundDown,
             &SmartBlendRoundUp,  &SmartSelect,      false};
  if (cpu.integerSse) {
    kernels.passRoundUp = &SmartPassRoundUpSse2;
    kernels.blendRoundUp = &SmartBlendRoundUpSse2;
    kernels.select = &SmartSelectSse2;
    // SmartRoutinesOf goes by this flag: left false, it would hand out the round-down pass and
    // blend despite the pointers set above.
    kernels.roundsUp = true;
  }
}
