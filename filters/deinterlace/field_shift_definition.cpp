// The definition the host receives for this filter, and its script method.
#include "filters/deinterlace/field_shift.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_Field_Shift>, "Config", "0iis"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition fieldShiftDefinition = MakeDefinition<TOVRA_Field_Shift>(
    {"Field Shift v2.3.0", "Shif Field from previous and current frame."}, &script, kConfigurable,
    kPassesFrames);
