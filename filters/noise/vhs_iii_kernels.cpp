/*
 * Fills the whole table with plain routines first, then lets SSE2 and finally AVX2 overwrite
 * entries, so later calls take precedence.
 */
#include "filters/noise/vhs_iii_kernels.h"

void InitVhsIIIKernels(VhsIIIKernels& k, const CpuFeatures& cpu) {
  k.rgbIn = k.rgbInBy4 = k.rgbInBy8 = &VhsRgbInRow;
  k.rgbOut = k.rgbOutBy4 = k.rgbOutBy8 = &VhsRgbOutRow;
  k.planeIn = &VhsPlaneInRow;
  k.planeOut = &VhsPlaneOutRow;
  k.lumaFilter = &VhsLumaFilterRow;
  k.chromaFilter = &VhsChromaFilterRow;
  k.transient = &VhsTransientRow;
  InitVhsIIIKernelsSse2(k, cpu);
  InitVhsIIIKernelsAvx2(k, cpu);
}
