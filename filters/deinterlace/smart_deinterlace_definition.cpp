// The definition the host receives for this filter, and its script method.
#include "filters/deinterlace/smart_deinterlace.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {
    {&adapters::ScriptConfig<TOVRA_Smart_Deinterlace>, "Config", "0iiiii"}, kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition smartDeinterlaceDefinition = MakeDefinition<TOVRA_Smart_Deinterlace>(
    {"Smart Deinterlace v2.1.0", "Smart Deinterlace (Based Orvane). [MMX][SSE] Optimised."},
    &script, kConfigurable, kPassesFrames);
