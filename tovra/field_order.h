// The field order of a chain's output, for the output file's header: progressive after a filter
// that deinterlaces or undoes telecine into whole pictures, top field first after one that weaves
// two frames into fields, and the order it was given otherwise.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tovra/chain.h"

namespace tovra {

// Field orders are written as Y4M writes them: 'p', 't', 'b' or '?' (unknown).
char FieldOrderAfter(FilterChain& chain, char input);

// "progressive", "top field first", "bottom field first" or "unknown field order".
std::string FieldOrderText(char order);

// 't', 'b' or 'p' for "tff", "bff" or "progressive"; nullopt for any other word.
std::optional<char> FieldOrderFromName(const std::string& name);

// Warnings for deinterlacers set to the other field order than the one the input declares.
std::vector<std::string> FieldOrderWarnings(FilterChain& chain, char input);

}  // namespace tovra
