// The timeline of an IVTC analysis: field differences and comb totals per frame, the dropped
// frames and the deinterlaced pictures marked.
#pragma once

#include "tovra/ivtc_analysis.h"
#include "tovra/plot_scene.h"

namespace tovra {

PlotScene IvtcTimeline(const IvtcAnalysis& analysis);

}  // namespace tovra
