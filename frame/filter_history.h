// The history of each filter of the module (frame/history_list.inc), looked up by the name of
// its definition. Header only, so that a host can read it without linking the filters.
#pragma once

#include <cstdint>
#include <cstring>

struct FilterHistory {
  const char* name;
  int32_t frames;
  int32_t group;
  int32_t settle;
  bool carried;
};

inline constexpr FilterHistory kFilterHistories[] = {
#define TOVRA_HISTORY(name, frames, group, settle, carried) {name, frames, group, settle, carried},
#include "frame/history_list.inc"
#undef TOVRA_HISTORY
};

// The entry of the definition named `name`, or null for a filter the list does not know.
inline const FilterHistory* FindFilterHistory(const char* name) {
  if (name == nullptr) return nullptr;
  for (const FilterHistory& history : kFilterHistories)
    if (std::strcmp(history.name, name) == 0) return &history;
  return nullptr;
}
