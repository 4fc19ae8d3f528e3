// The definition the host receives for this filter, and its script method.
#include "filters/deinterlace/deinterlace_ii.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_DeinterlaceII>, "Config", "0iii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition deinterlaceIIDefinition =
    MakeDefinition<TOVRA_DeinterlaceII>({"Deinterlace II v2.1.0", "Deinterlace Advanced. Lag 1"},
                                        &script, kConfigurable, kPassesFrames);
