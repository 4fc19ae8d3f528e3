/*
 * Turns a filter name as typed into one of the definitions passed in, or throws UsageError. The
 * passes run from strict to loose: exact text, then the name without its version in any case, then
 * the full name or a beginning of it in any case. A beginning counts only when it fits a single
 * filter. Edit distance serves just the suggestion in the error text and never selects a filter.
 */
#include "tovra/cli_filter_names.h"

#include <algorithm>

#include "tovra/cli_errors.h"

namespace tovra {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string NameOf(const FilterDefinition* definition) {
  return definition->name ? definition->name : "";
}

// The name without its version ("Remove Frames" of "Remove Frames v1.0.0").
std::string BareName(const std::string& name) {
  const size_t version = name.rfind(" v");
  return version == std::string::npos ? name : name.substr(0, version);
}

}  // namespace

// Levenshtein distance kept in one row: before row[j] is overwritten it still holds the value for
// one character less of `a`, and `diagonal` carries that older row's value at j - 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

const FilterDefinition* ResolveFilterName(const std::vector<const FilterDefinition*>& definitions,
                                          std::string_view text) {
  for (const FilterDefinition* definition : definitions)
    if (NameOf(definition) == text) return definition;
  const std::string typed = Lower(text);
  // An empty text would otherwise count as the beginning of every name.
  if (typed.empty()) throw UsageError("empty filter name");
  // A whole name without its version wins over longer names it begins ("Deinterlace" and
  // "Deinterlace II").
  for (const FilterDefinition* definition : definitions)
    if (Lower(BareName(NameOf(definition))) == typed) return definition;
  std::vector<const FilterDefinition*> matches;
  for (const FilterDefinition* definition : definitions) {
    const std::string name = Lower(NameOf(definition));
    if (name == typed) return definition;
    if (name.rfind(typed, 0) == 0) matches.push_back(definition);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.size() > 1) {
    std::string list;
    for (const FilterDefinition* match : matches)
      list += (list.empty() ? "" : ", ") + NameOf(match);
    throw UsageError("filter name '" + std::string(text) + "' fits several filters: " + list);
  }
  // Nothing fits: suggest the filter whose name is closest to what was typed.
  const FilterDefinition* closest = nullptr;
  // One above the largest distance accepted: 5 typed characters allow 2 edits, 12 allow 3.
  size_t best = std::max<size_t>(2, typed.size() / 4) + 1;
  for (const FilterDefinition* definition : definitions) {
    const std::string bare = Lower(BareName(NameOf(definition)));
    // Cut to the typed length, so that a misspelt beginning is not charged for the rest: "remve"
    // is 2 edits from "remov", but 8 from "remove frames".
    const std::string start = Lower(NameOf(definition)).substr(0, typed.size());
    const size_t distance = std::min(EditDistance(typed, bare), EditDistance(typed, start));
    if (distance < best) {
      best = distance;
      closest = definition;
    }
  }
  std::string message = "unknown filter '" + std::string(text) + "'";
  if (closest) message += " (did you mean '" + NameOf(closest) + "'?)";
  throw UsageError(message + " ('tovra list' shows the filters)");
}

}  // namespace tovra
