// The definition the host receives for this filter, and its script method.
#include "filters/colour/saturation.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_Saturation>, "Config", "0iiiiii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition saturationDefinition = MakeDefinition<TOVRA_Saturation>(
    {"Sat/Hue/Bright/Contr v2.3.1",
     "[ASM][MMX][SSE][SSE2] Optimised.\nNote : Hue only work on planar YCbCr modes."},
    &script, kConfigurable, kPassesFrames);
