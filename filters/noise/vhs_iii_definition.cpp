// The definition the host receives for this filter, and its script method.
#include "filters/noise/vhs_iii.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {
    {&adapters::ScriptConfig<TOVRA_VHS_III>, "Config", "0iiiiiiiiiiiiiii"}, kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition vhsIIIDefinition = MakeDefinition<TOVRA_VHS_III>(
    {"VHS III v2.1.0", "Filter to remove VHS noise.[ASM][SSE][SSE2] Optimised. Lag 2"}, &script,
    kConfigurable, kPassesFrames);
