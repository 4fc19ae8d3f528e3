// The definition the host receives for this filter, and its script method.
#include "filters/framerate/remove_frames.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_RemoveFrames>, "Config", "0iii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition removeFramesDefinition = MakeDefinition<TOVRA_RemoveFrames>(
    {"Remove Frames v1.0.0", "Filter to remove frames."}, &script, kConfigurable, kSelectsFrames);
