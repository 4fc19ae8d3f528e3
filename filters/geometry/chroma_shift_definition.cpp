// The definition the host receives for this filter, and its script method.
#include "filters/geometry/chroma_shift.h"
#include "frame/adapters.h"

namespace {

const ScriptMethod kMethods[] = {{&adapters::ScriptConfig<TOVRA_ChromaShift>, "Config", "0iiiiii"},
                                 kEndOfMethods};
ScriptObject script{nullptr, kMethods, nullptr};

}  // namespace

FilterDefinition chromaShiftDefinition = MakeDefinition<TOVRA_ChromaShift>(
    {"Chroma Shift v1.2.1", "Shift chrominace channels"}, &script, kConfigurable, kPassesFrames);
