/*
 * Builds the function table a module calls back into and keeps track of which host is answering on
 * each thread. Table entries without a context argument look up currentHost, which Host::Scope
 * sets and restores. The two report entries leave by throwing HostError.
 */
#include "host/host_context.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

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

// Outside every Scope there is no host to ask, so the answer is false, and 0 from CpuFlags.
bool MmxEnabled() { return currentHost != nullptr && currentHost->config().mmxEnabled; }
int32_t CpuFlags() { return currentHost != nullptr ? currentHost->config().cpuFlags : 0; }

[[noreturn]] void ReportOutOfMemory() {
  throw HostError(HostError::Kind::OutOfMemory, kOutOfMemoryMessage);
}
// printf-style, as the real host's entry: the module passes its text through "%s".
[[noreturn]] void ReportError(const char* format, ...) {
  std::string text;
  if (format != nullptr) {
    va_list values;
    va_start(values, format);
    text = FormatReport(format, values);
    va_end(values);
  }
  throw HostError(HostError::Kind::Reported, text);
}

}  // namespace

Host::Host(HostConfig config)
    : config_(config),
      inForce_(config.interfaceVersion),
      functions_{&FilterModule::RegisterDefinition,
                 &FilterModule::UnregisterDefinition,
                 &ReservedFlag,
                 &MmxEnabled,
                 &ReservedCall,
                 &ReportOutOfMemory,
                 &ReportError,
                 &CpuFlags,
                 &ReservedText} {}

std::string FormatReport(const char* format, va_list values) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves `values` for
  // the real one. "%d" with 125 measures 3, needs 4 bytes with the terminator, and is trimmed back
  // to 3.
  va_list measure;
  va_copy(measure, values);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, values);
  text.resize(static_cast<size_t>(length));
  return text;
}

void Host::AnsweredVersion(int32_t moduleVersion) const {
  // Taken from the offer each time, not from the last result: offer 20 and answer 16 give 16.
  inForce_ = std::min(config_.interfaceVersion, moduleVersion);
}

Host::Scope::Scope(const Host& host) : previous_(currentHost) { currentHost = &host; }
// Runs during unwinding too, so a thrown HostError still restores the outer host.
Host::Scope::~Scope() { currentHost = previous_; }

const Host* Host::Current() { return currentHost; }

}  // namespace tovra
