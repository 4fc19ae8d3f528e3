// The definition the host receives for this filter: no dialog and no script method.
#include "filters/framerate/interlace_motion.h"
#include "frame/adapters.h"

namespace {

ScriptObject script{nullptr, nullptr, nullptr};

}  // namespace

FilterDefinition interlaceMotionDefinition = MakeDefinition<TOVRA_InterlaceMotion>(
    {"InterlaceMotion v2.1.0", "Interlace inter frame after x2 frame rate."}, &script, kNoDialog,
    kPassesFrames);
