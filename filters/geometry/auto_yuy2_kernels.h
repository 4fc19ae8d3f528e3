// Row routines of the 4:2:0 to 4:2:2 conversion: each output row takes its luma row unchanged and
// weighs its chroma from a near and a far 4:2:0 chroma row. The table holds the plain routines
// (auto_yuy2_kernels.cpp), replaced slot by slot by the vector ones (auto_yuy2_sse2.cpp) where
// the processor has them; every replacement gives exactly the plain bytes for any width.
#pragma once

#include <cstdint>

#include "frame/cpu_features.h"

// The products the weights need, 3i, 5i and 7i for every 8-bit i.
struct ChromaWeightTables {
  uint16_t times3[256];
  uint16_t times5[256];
  uint16_t times7[256];
};
void BuildChromaWeightTables(ChromaWeightTables& tables);

// How an output chroma sample comes from the near sample a and the far sample b.
enum ChromaWeight : uint8_t {
  CopyNear = 0,  // a
  WeightP = 1,   // (3a + b + 2) >> 2
  WeightQ = 2,   // (7a + b + 4) >> 3
  WeightR = 3,   // (5a + 3b + 4) >> 3
};
constexpr int kChromaWeights = 4;

// Byte order of a packed pixel pair.
enum PackedOrder : uint8_t {
  OrderYuyv = 0,  // Y0 U Y1 V
  OrderUyvy = 1,  // U Y0 V Y1
};
constexpr int kPackedOrders = 2;

// The automatic mode interpolates combed places; the test mode paints them.
enum AdaptiveStyle : uint8_t { Interpolate = 0, Paint = 1 };
constexpr int kAdaptiveStyles = 2;

// What the test mode paints: a light grey pair in packed rows, 239 in planar chroma.
constexpr uint8_t kPaintLuma = 180;
constexpr uint8_t kPaintPackedChroma = 128;
constexpr uint8_t kPaintPlanarChroma = 239;

// The 4:2:0 chroma rows one output row is weighed from.
struct ChromaTaps {
  const uint8_t* cbNear;
  const uint8_t* cbFar;
  const uint8_t* crNear;
  const uint8_t* crFar;
};

// An output row of the automatic and test modes: a chroma column whose flag is set in either
// flag row takes the combed taps with the row's combed weight (or the paint), the others the
// progressive taps with weight P.
struct AdaptiveTaps {
  ChromaTaps combed;
  ChromaTaps progressive;
  const uint8_t* flagsA;
  const uint8_t* flagsB;
};

// One planar chroma plane's share of AdaptiveTaps.
struct AdaptivePlaneTaps {
  const uint8_t* combedNear;
  const uint8_t* combedFar;
  const uint8_t* progressiveNear;
  const uint8_t* progressiveFar;
  const uint8_t* flagsA;
  const uint8_t* flagsB;
};

// A packed row of `width` pixels, (width + 1) / 2 pairs; the pair past the end of an odd width
// repeats the last luma sample. Chroma rows hold (width + 1) / 2 samples.
using PackRowFn = void (*)(uint8_t* out, const uint8_t* luma, const ChromaTaps& taps, int32_t width,
                           const ChromaWeightTables& tables);
// n samples of one planar chroma row.
using WeighRowFn = void (*)(uint8_t* out, const uint8_t* near, const uint8_t* far, int32_t n,
                            const ChromaWeightTables& tables);
using PackAdaptiveRowFn = void (*)(uint8_t* out, const uint8_t* luma, const AdaptiveTaps& taps,
                                   int32_t width, const ChromaWeightTables& tables);
using WeighAdaptiveRowFn = void (*)(uint8_t* out, const AdaptivePlaneTaps& taps, int32_t n,
                                    const ChromaWeightTables& tables);
// flags[i] = 1 when chroma sample i of the middle row is an extremum between the rows above
// and below in Cb or in Cr (both differences at least `threshold`, strictly beyond both), else 0.
struct JudgeRows {
  const uint8_t* cbAbove;
  const uint8_t* cbMiddle;
  const uint8_t* cbBelow;
  const uint8_t* crAbove;
  const uint8_t* crMiddle;
  const uint8_t* crBelow;
};
using JudgeRowFn = void (*)(uint8_t* flags, const JudgeRows& rows, uint8_t threshold, int32_t n);

// Routines write exactly their row's bytes and read only their inputs' samples.
struct AutoYuy2Kernels {
  PackRowFn pack[kPackedOrders][kChromaWeights];
  WeighRowFn weigh[kChromaWeights];
  // Indexed by the combed weight.
  PackAdaptiveRowFn packAdaptive[kAdaptiveStyles][kPackedOrders][kChromaWeights];
  WeighAdaptiveRowFn weighAdaptive[kAdaptiveStyles][kChromaWeights];
  JudgeRowFn judge;
};

// Plain routines, then each processor path's replacements in ascending order.
void InitAutoYuy2Kernels(AutoYuy2Kernels& kernels, const CpuFeatures& cpu);
void InitAutoYuy2KernelsSse2(AutoYuy2Kernels& kernels);
void InitAutoYuy2KernelsAvx2(AutoYuy2Kernels& kernels);
