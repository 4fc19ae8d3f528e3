// One case of the randomised soak: a filter picked from the module's registry, run through the
// substitute host with random settings, formats, sizes, host versions, processor features and
// row layouts, once or several times with setting changes in between. Every choice comes from
// Random(seed, index), so the pair names the case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/tovra_host.h"
#include "tests/soak/config_values.h"

namespace tovra::soak {

using ModuleFactory = std::function<std::unique_ptr<FilterModule>(const Host&)>;

// The filter asked for is not in the module.
class NoSuchFilter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CaseResult {
  bool failed = false;
  std::string failure;      // what went wrong
  std::string description;  // every choice the case made, in order
  std::string filter;       // definition name
  int starts = 0;           // Start calls
  int refusals = 0;         // Start calls the filter refused with a report
  int64_t frames = 0;       // Run calls
};

// Runs case `index` of `seed`. `onlyFilter` (a definition name, with or without its version)
// restricts the pick to that filter; empty picks among all registered ones.
CaseResult RunSoakCase(const ModuleFactory& makeModule, const ScriptFiles& files, uint64_t seed,
                       uint64_t index, std::string_view onlyFilter = {});

}  // namespace tovra::soak
