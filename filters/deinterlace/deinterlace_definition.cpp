// The definition the host receives for this filter, and its script method.
#include "filters/deinterlace/deinterlace.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_Deinterlace>, "Config", "0iis"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition deinterlaceDefinition = MakeDefinition<TOVRA_Deinterlace>(
    {"Deinterlace v3.1.0", "Deinterlace blending frames. [ASM][MMX][SSE][SSE2] Optimised."},
    &script, kConfigurable, kPassesFrames);
