// The processor paths a filter may take, read once in Start from what the host reports.
#pragma once

#include "platform/plugin_records.h"

struct CpuFeatures {
  bool mmx;         // the host's mmxEnabled answer
  bool integerSse;  // cpuFlags bit 0x08
  bool sse2;        // cpuFlags bit 0x20
};

inline CpuFeatures ReadCpuFeatures(const HostFunctions* host) {
  const int32_t flags = host->cpuFlags();
  return CpuFeatures{host->mmxEnabled(), (flags & CpuIntegerSse) != 0, (flags & CpuSse2) != 0};
}
