// Row routines of VHS III. Every path gives the same samples and bytes as the plain one.
#pragma once

#include <cstdint>

#include "filters/noise/vhs_iii_planes.h"
#include "filters/noise/vhs_quiet_test.h"
#include "frame/cpu_features.h"

// One noise filter's parameters for a call: the levels in working units (16 per 8-bit step),
// the weight K, the rules the call may use, and the division table T, indexed by the sum
// S from −4080·11 to 4080·11 (the pointer is at S = 0).
struct VhsNoiseParams {
  VhsLevels levels;
  int32_t weight;
  VhsRuleSet rules;
  const int16_t* table;
};

// The five frames' rows of one component, oldest first (P2, P1, C, F1, F2). Rows of frames that
// do not exist yet may point at any row of the right length: the call's rules never read them.
struct VhsWindowRows {
  const int16_t* row[5];
};

// A transient improvement's parameters: the windows and the thresholds in working units.
struct VhsDtiParams {
  int32_t size1, size2;  // 2 ≤ size2 ≤ size1
  int32_t longUpper, longLower, shortUpper, shortLower;
  bool test;  // held samples take the marker instead
};
inline constexpr int16_t kVhsDtiMarker = 2000;

struct VhsIIIKernels {
  // 32-bit RGB conversions: the plain routine, and the ones taken for widths that are
  // multiples of 4 and of 8.
  void (*rgbIn)(const uint8_t*, int16_t*, int16_t*, int16_t*, int32_t, const VhsIIITables&);
  void (*rgbInBy4)(const uint8_t*, int16_t*, int16_t*, int16_t*, int32_t, const VhsIIITables&);
  void (*rgbInBy8)(const uint8_t*, int16_t*, int16_t*, int16_t*, int32_t, const VhsIIITables&);
  void (*rgbOut)(const int16_t*, const int16_t*, const int16_t*, uint8_t*, int32_t,
                 const VhsIIITables&);
  void (*rgbOutBy4)(const int16_t*, const int16_t*, const int16_t*, uint8_t*, int32_t,
                    const VhsIIITables&);
  void (*rgbOutBy8)(const int16_t*, const int16_t*, const int16_t*, uint8_t*, int32_t,
                    const VhsIIITables&);
  // n bytes of a YCbCr plane into samples and back (vhs_iii_planes.h).
  void (*planeIn)(const uint8_t* source, int16_t* samples, int32_t n, bool chroma);
  void (*planeOut)(const int16_t* samples, uint8_t* destination, int32_t n, bool chroma);
  // n samples of the luminance filter: the rule chosen on Y alone.
  void (*lumaFilter)(VhsWindowRows y, int16_t* running, int16_t* out, int32_t n,
                     const VhsNoiseParams& params);
  // n positions of the chrominance filter: a rule applies when U and V both are quiet.
  void (*chromaFilter)(VhsWindowRows u, VhsWindowRows v, int16_t* runningU, int16_t* runningV,
                       int16_t* outU, int16_t* outV, int32_t n, const VhsNoiseParams& params);
  // One row of n samples through the transient improvement.
  void (*transient)(const int16_t* source, int16_t* destination, int32_t n,
                    const VhsDtiParams& params);
};

void InitVhsIIIKernels(VhsIIIKernels& kernels, const CpuFeatures& cpu);
// The vector paths over the plain table, each where the processor offers it (vhs_iii_sse2.cpp,
// then the noise filters of vhs_iii_avx2.cpp).
void InitVhsIIIKernelsSse2(VhsIIIKernels& kernels, const CpuFeatures& cpu);
void InitVhsIIIKernelsAvx2(VhsIIIKernels& kernels, const CpuFeatures& cpu);

// The plain routines.
void VhsLumaFilterRow(VhsWindowRows y, int16_t* running, int16_t* out, int32_t n,
                      const VhsNoiseParams& params);
void VhsChromaFilterRow(VhsWindowRows u, VhsWindowRows v, int16_t* runningU, int16_t* runningV,
                        int16_t* outU, int16_t* outV, int32_t n, const VhsNoiseParams& params);
void VhsTransientRow(const int16_t* source, int16_t* destination, int32_t n,
                     const VhsDtiParams& params);
