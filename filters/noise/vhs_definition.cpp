// The definition the host receives for this filter, and its script method.
#include "filters/noise/vhs.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_VHS>, "Config", "0iii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition vhsDefinition = MakeDefinition<TOVRA_VHS>(
    {"VHS I v2.1.0", "Filter to remove VHS noise."}, &script, kConfigurable, kPassesFrames);
