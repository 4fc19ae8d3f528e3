// The definition the host receives for this filter, and its script method.
#include "filters/geometry/auto_yuy2.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_AutoYUY2>, "Config", "0iii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition autoYuy2Definition = MakeDefinition<TOVRA_AutoYUY2>(
    {"Auto YUY2 v1.2.0", "Convert Planar4:2:0 to severals 4:2:2 modes. [SSE2] Optimised."}, &script,
    kConfigurable, kPassesFrames);
