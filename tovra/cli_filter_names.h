// Finding a filter of the module by what the user typed: its exact definition name
// ("Remove Frames v1.0.0") or a case-insensitive prefix that names one filter ("remove frames").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_records.h"

namespace tovra {

// Throws UsageError for an unknown name (with a suggestion when one is close) or a prefix that
// fits several filters.
const FilterDefinition* ResolveFilterName(const std::vector<const FilterDefinition*>& definitions,
                                          std::string_view text);

// Edit distance between two texts (insertions, deletions, substitutions).
size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace tovra
