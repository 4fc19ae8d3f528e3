#include "frame/host_report.h"

#include <cstdlib>

// A host that returns from its report functions breaks the contract; stopping beats running on.
void ReportError(const HostFunctions* host, const char* message) {
  // The host's entry is printf-style: the text goes as an argument, so a '%' in a file name
  // prints as itself.
  host->reportError("%s", message);
  std::abort();
}

void ReportOutOfMemory(const HostFunctions* host) {
  host->reportOutOfMemory();
  std::abort();
}
