// The definition the host receives for this filter, and its script method.
#include "filters/geometry/add_border.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_AddBorder>, "Config", "0iiiiiii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition addBorderDefinition = MakeDefinition<TOVRA_AddBorder>(
    {"Add Border v1.0.0", "Add boder to picture."}, &script, kConfigurable, kPassesFrames);
