#include "frame/registry.h"

// Each definition record lives beside its filter; the list declares them, so that a filter
// joins the module with its one line there.
#define TOVRA_FILTER(index, definition) extern FilterDefinition definition;
#include "frame/registry_list.inc"
#undef TOVRA_FILTER

namespace {

FilterDefinition* const kRegistry[] = {
#define TOVRA_FILTER(index, definition) &definition,
#include "frame/registry_list.inc"
#undef TOVRA_FILTER
};

// The list is the host-visible order: each filter's index in the full table is its position.
constexpr int kIndices[] = {
#define TOVRA_FILTER(index, definition) index,
#include "frame/registry_list.inc"
#undef TOVRA_FILTER
};
constexpr bool InTableOrder() {
  for (int i = 1; i < static_cast<int>(sizeof(kIndices) / sizeof(kIndices[0])); ++i)
    if (kIndices[i] <= kIndices[i - 1]) return false;
  return true;
}
static_assert(InTableOrder(), "frame/registry_list.inc must follow the full table's order");

}  // namespace

FilterDefinition* RegistryLookup(size_t index) {
  return index < sizeof(kRegistry) / sizeof(kRegistry[0]) ? kRegistry[index] : nullptr;
}
