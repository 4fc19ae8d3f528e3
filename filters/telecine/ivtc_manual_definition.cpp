// The definition the host receives for this filter, and its script method.
#include "filters/telecine/ivtc_manual.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_IVTC_Manual>, "Config", "0iis"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition ivtcManualDefinition = MakeDefinition<TOVRA_IVTC_Manual>(
    {"IVTC Manual v2.2.0", "IVTC Filter (Manual). [ASM] Optimised. Lag 6"}, &script, kConfigurable,
    kPassesFrames);
