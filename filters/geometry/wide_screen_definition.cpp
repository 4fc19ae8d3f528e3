// The definition the host receives for this filter, and its script method.
#include "filters/geometry/wide_screen.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_WideScreen>, "Config", "0ii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition wideScreenDefinition = MakeDefinition<TOVRA_WideScreen>(
    {"Wide Sreen v2.1.0", "Black WideScreen and left subtitles.[ASM] Optimised."}, &script,
    kConfigurable, kPassesFrames);
