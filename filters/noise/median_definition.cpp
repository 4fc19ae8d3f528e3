// The definition the host receives for this filter, and its script method.
#include "filters/noise/median.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_Median>, "Config", "0iiiiiiiiiiii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition medianDefinition = MakeDefinition<TOVRA_Median>(
    {"Median v2.2.0", "Median filter with threshold."}, &script, kConfigurable, kPassesFrames);
