// The built module as the golden and platform tests load it: on Linux the shared object the
// build made, under Windows the DLL beside the test program, run behind the Windows host's
// guards (windows/guarded_module.h).
#pragma once

#include <string_view>

#include "host/filter_module.h"
#include "host/host_context.h"
#include "platform/plugin_records.h"

#if defined(_WIN32)
#include "windows/guarded_module.h"
#endif

namespace golden {

class ModuleUnderTest {
 public:
#if defined(_WIN32)
  explicit ModuleUnderTest(const tovra::Host& host)
      : module_((PinModule(), host), tovra::windows::ModuleFilePath()), guarded_(module_) {}
  const FilterDefinition* Find(std::string_view name) const { return guarded_.Find(name); }
#else
  explicit ModuleUnderTest(const tovra::Host& host) : module_(host, TOVRA_MODULE_PATH) {}
  const FilterDefinition* Find(std::string_view name) const { return module_.Find(name); }
#endif
  const tovra::FilterModule& module() const { return module_; }

 private:
  tovra::FilterModule module_;
#if defined(_WIN32)
  tovra::windows::GuardedDefinitions guarded_;
  // Keeps the DLL mapped for the whole run: loading and unloading it again for each of the
  // thousands of cases exhausts the 32-bit process, while entry and exit still run per case.
  static void PinModule() {
    static const bool pinned = tovra::windows::PinModuleFile();
    (void)pinned;
  }
#endif
};

}  // namespace golden
