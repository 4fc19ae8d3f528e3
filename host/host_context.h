// The host as the module sees it: its interface version and the HostFunctions table.
//
// HostFunctions entries carry no context argument. registerDefinition / unregisterDefinition get
// their context from the module and handle arguments (see filter_module.h); cpuFlags and
// mmxEnabled read the "current host" of the calling thread, a thread_local pointer that
// Host::Scope sets around every call into the module. That pointer is the only process-wide
// state of this library. reportError and reportOutOfMemory need no context: they throw HostError.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/plugin_records.h"

namespace tovra {

inline constexpr int32_t kAllCpuFeatures = CpuMmx | CpuIntegerSse | CpuSse | CpuSse2;

struct HostConfig {
  int32_t interfaceVersion = 20;  // offered to the module at entry (9 to 20), as the real host
  int32_t cpuFlags = kAllCpuFeatures;
  bool mmxEnabled = true;
};

class Host {
 public:
  explicit Host(HostConfig config = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const HostConfig& config() const { return config_; }
  // The version the host works at: the lower of its offer and the module's answer at entry
  // (the offer until a module has answered).
  int32_t interfaceVersion() const { return inForce_; }
  int32_t offeredVersion() const { return config_.interfaceVersion; }
  // Entry of a module answered `moduleVersion` (FilterModule calls this).
  void AnsweredVersion(int32_t moduleVersion) const;
  void SetCpuFlags(int32_t flags) { config_.cpuFlags = flags; }
  void SetMmxEnabled(bool enabled) { config_.mmxEnabled = enabled; }

  // This host's table; each Host has its own, so a filter's stored pointer tells which host
  // handed it over.
  const HostFunctions* functions() const { return &functions_; }

  // Makes `host` the calling thread's current host until the scope ends (scopes nest).
  class Scope {
   public:
    explicit Scope(const Host& host);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const Host* previous_;
  };

  // The current host of the calling thread, or null outside every Scope.
  static const Host* Current();

 private:
  HostConfig config_;
  mutable int32_t inForce_;  // settled by the module's answer, which comes after construction
  HostFunctions functions_;
};

// The text of a printf-style report, as the host's reportError prints it.
std::string FormatReport(const char* format, va_list values);

}  // namespace tovra
