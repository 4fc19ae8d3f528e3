#include "host/host_context.h"

#include "host/filter_module.h"
#include "host/host_error.h"

namespace tovra {
namespace {

// The host whose settings cpuFlags and mmxEnabled answer with; set by Host::Scope around every
// call into the module (the table's entries have no context argument).
thread_local const Host* currentHost = nullptr;

bool ReservedFlag() { return false; }
void ReservedCall(void*) {}
int32_t ReservedText(char* buffer, int length) {
  if (buffer != nullptr && length > 0) buffer[0] = '\0';
  return 0;
}

bool MmxEnabled() { return currentHost != nullptr && currentHost->config().mmxEnabled; }
int32_t CpuFlags() { return currentHost != nullptr ? currentHost->config().cpuFlags : 0; }

[[noreturn]] void ReportOutOfMemory() {
  throw HostError(HostError::Kind::OutOfMemory, kOutOfMemoryMessage);
}
[[noreturn]] void ReportError(const char* message) {
  throw HostError(HostError::Kind::Reported, message != nullptr ? message : "");
}

}  // namespace

Host::Host(HostConfig config)
    : config_(config),
      functions_{&FilterModule::RegisterDefinition,
                 &FilterModule::UnregisterDefinition,
                 &ReservedFlag,
                 &MmxEnabled,
                 &ReservedCall,
                 &ReportOutOfMemory,
                 &ReportError,
                 &CpuFlags,
                 &ReservedText} {}

Host::Scope::Scope(const Host& host) : previous_(currentHost) { currentHost = &host; }
Host::Scope::~Scope() { currentHost = previous_; }

const Host* Host::Current() { return currentHost; }

}  // namespace tovra
