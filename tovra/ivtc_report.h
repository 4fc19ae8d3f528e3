// IVTC analyses as files: CSV with one row per frame (its group's decision repeated on each of
// the group's rows), and JSON with a list of frames and a list of groups.
#pragma once

#include <string>

#include "tovra/ivtc_analysis.h"

namespace tovra {

std::string IvtcCsv(const IvtcAnalysis& analysis);
std::string IvtcJson(const IvtcAnalysis& analysis);

// The seventeen flags' names, bit 0 first ("weave_worse", "combed", ...).
const char* const* IvtcFlagNames();
inline constexpr int kIvtcFlagCount = 17;

// "0x0123".
std::string PlanWordText(uint16_t word);

}  // namespace tovra
