// The definition the host receives for this filter, and its script method.
#include "filters/telecine/ivtc.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {
    {&adapters::ScriptConfig<TOVRA_IVTC>, "Config", "0iiiiiiiiiiiiiiis"}, kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition ivtcDefinition =
    MakeDefinition<TOVRA_IVTC>({"IVTC v4.4.0", "IVTC Filter. [MMX][SSE] Optimised. Lag 7"}, &script,
                               kConfigurable, kPassesFrames);
