#include "frame/host_report.h"

#include <cstdlib>

// A host that returns from its report functions breaks the contract; stopping beats running on.
void ReportError(const HostFunctions* host, const char* message) {
  host->reportError(message);
  std::abort();
}

void ReportOutOfMemory(const HostFunctions* host) {
  host->reportOutOfMemory();
  std::abort();
}
