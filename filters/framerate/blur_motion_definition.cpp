// The definition the host receives for this filter: no dialog and no script method.
#include "filters/framerate/blur_motion.h"
#include "frame/adapters.h"

namespace {

ScriptObject script{nullptr, nullptr, nullptr};

}  // namespace

FilterDefinition blurMotionDefinition = MakeDefinition<TOVRA_BlurMotion>(
    {"Correct Frame Rate Blur v2.1.0",
     "Blur added frames after changing frame rate. [MMX][SSE][SSE2] Optimized. Lag 1"},
    &script, kNoDialog, kPassesFrames);
