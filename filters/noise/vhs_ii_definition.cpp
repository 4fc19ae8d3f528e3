// The definition the host receives for this filter, and its script method.
#include "filters/noise/vhs_ii.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_VHS_II>, "Config", "0iii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition vhsIIDefinition =
    MakeDefinition<TOVRA_VHS_II>({"VHS II v2.1.0", "Filter to remove VHS noise [lag 2]."}, &script,
                                 kConfigurable, kPassesFrames);
