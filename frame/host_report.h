// Failure reporting through the host. The host's functions never return (they unwind past the
// module's frames without running destructors), so free what you hold before calling these.
#pragma once

#include "platform/plugin_records.h"

[[noreturn]] void ReportError(const HostFunctions* host, const char* message);
[[noreturn]] void ReportOutOfMemory(const HostFunctions* host);
