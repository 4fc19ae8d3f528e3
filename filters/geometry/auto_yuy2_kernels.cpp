/*
 * Fills the table through which the 4:2:0 to 4:2:2 conversion reaches its row routines, and the
 * chroma products the plain routines look up. InitAutoYuy2Kernels first points every slot at a
 * plain template instance, then lets the SSE2 and after it the AVX2 initializer overwrite slots,
 * so the later path wins and a slot it leaves alone keeps a working routine. Weight, order and
 * style are template arguments, so the Fill helpers name each combination at compile time for it
 * to be picked by index at run time.
 */
#include "filters/geometry/auto_yuy2_kernels.h"

#include "filters/geometry/auto_yuy2_rows.h"

// The largest product is 7 * 255 = 1785, too big for a byte, hence the 16-bit entries.
void BuildChromaWeightTables(ChromaWeightTables& tables) {
  for (int i = 0; i < 256; ++i) {
    tables.times3[i] = static_cast<uint16_t>(3 * i);
    tables.times5[i] = static_cast<uint16_t>(5 * i);
    tables.times7[i] = static_cast<uint16_t>(7 * i);
  }
}

namespace {

using namespace auto_yuy2_rows;

template <AdaptiveStyle kStyle, PackedOrder kOrder>
void FillAdaptive(AutoYuy2Kernels& k) {
  k.packAdaptive[kStyle][kOrder][CopyNear] = &PackAdaptiveRow<kStyle, kOrder, CopyNear>;
  k.packAdaptive[kStyle][kOrder][WeightP] = &PackAdaptiveRow<kStyle, kOrder, WeightP>;
  k.packAdaptive[kStyle][kOrder][WeightQ] = &PackAdaptiveRow<kStyle, kOrder, WeightQ>;
  k.packAdaptive[kStyle][kOrder][WeightR] = &PackAdaptiveRow<kStyle, kOrder, WeightR>;
}

template <PackedOrder kOrder>
void FillPack(AutoYuy2Kernels& k) {
  k.pack[kOrder][CopyNear] = &PackRow<kOrder, CopyNear>;
  k.pack[kOrder][WeightP] = &PackRow<kOrder, WeightP>;
  k.pack[kOrder][WeightQ] = &PackRow<kOrder, WeightQ>;
  k.pack[kOrder][WeightR] = &PackRow<kOrder, WeightR>;
}

template <AdaptiveStyle kStyle>
void FillWeighAdaptive(AutoYuy2Kernels& k) {
  k.weighAdaptive[kStyle][CopyNear] = &WeighAdaptiveRow<kStyle, CopyNear>;
  k.weighAdaptive[kStyle][WeightP] = &WeighAdaptiveRow<kStyle, WeightP>;
  k.weighAdaptive[kStyle][WeightQ] = &WeighAdaptiveRow<kStyle, WeightQ>;
  k.weighAdaptive[kStyle][WeightR] = &WeighAdaptiveRow<kStyle, WeightR>;
}

}  // namespace

void InitAutoYuy2Kernels(AutoYuy2Kernels& kernels, const CpuFeatures& cpu) {
  FillPack<OrderYuyv>(kernels);
  FillPack<OrderUyvy>(kernels);
  kernels.weigh[CopyNear] = &WeighRow<CopyNear>;
  kernels.weigh[WeightP] = &WeighRow<WeightP>;
  kernels.weigh[WeightQ] = &WeighRow<WeightQ>;
  kernels.weigh[WeightR] = &WeighRow<WeightR>;
  FillAdaptive<Interpolate, OrderYuyv>(kernels);
  FillAdaptive<Interpolate, OrderUyvy>(kernels);
  FillAdaptive<Paint, OrderYuyv>(kernels);
  FillAdaptive<Paint, OrderUyvy>(kernels);
  FillWeighAdaptive<Interpolate>(kernels);
  FillWeighAdaptive<Paint>(kernels);
  kernels.judge = &JudgeRow;
  if (cpu.sse2) InitAutoYuy2KernelsSse2(kernels);
  if (cpu.avx2) InitAutoYuy2KernelsAvx2(kernels);
}
