// 'tovra analyze': IVTC's measurements, flags and decisions over a clip, as CSV or JSON, and
// as a timeline plot.
#pragma once

#include <cstdio>
#include <string>

#include "tovra/ivtc_analysis.h"

namespace tovra {

struct AnalyzeArgs {
  AnalyzeInput run;
  std::string output;  // .csv or .json
  std::string plot;    // .png or .svg, or empty
};

// Throws UsageError for unknown file kinds before any frame is read.
int AnalyzeCommand(const AnalyzeArgs& args, FILE* report);

}  // namespace tovra
