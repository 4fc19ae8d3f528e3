// The module as the Windows test host runs it: the filters report failures by raising the
// structured exceptions of seh_guard.h, and every callback the host library calls goes through a
// guard in the host's frame that turns a report into a HostError thrown from there. So the
// substitute host library works unchanged, and the module's frames are skipped as a real host's
// exception skips them.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/filter_module.h"
#include "platform/plugin_records.h"

namespace tovra::windows {

// The table handed to the module instead of a Host's own: the same entries, with reportError
// and reportOutOfMemory raising structured exceptions. One table per Host table.
const HostFunctions* ReportingTableFor(const HostFunctions* hostTable);

class GuardedDefinitions {
 public:
  explicit GuardedDefinitions(const FilterModule& module);
  GuardedDefinitions(const GuardedDefinitions&) = delete;
  GuardedDefinitions& operator=(const GuardedDefinitions&) = delete;

  // The guarded copy of the definition FilterModule::Find gives for `name`, or null.
  const FilterDefinition* Find(std::string_view name) const;
  // Every guarded definition, in registration order.
  std::vector<const FilterDefinition*> All() const;

 private:
  struct Entry {
    FilterDefinition guarded;  // first: an activation's definition pointer leads to the entry
    const FilterDefinition* original;
  };
  const FilterModule& module_;
  std::deque<Entry> entries_;
};

// The module file beside the running test program.
std::string ModuleFilePath();
// Loads that file once more and never frees it, so that later loads only count references.
bool PinModuleFile();

}  // namespace tovra::windows
