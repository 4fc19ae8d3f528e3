// The processor paths a filter may take, read once in Start from what the host reports.
#pragma once

#include "platform/plugin_records.h"

struct CpuFeatures {
  bool mmx;           // the host's mmxEnabled answer
  bool integerSse;    // cpuFlags bit 0x08
  bool sse2;          // cpuFlags bit 0x20
  bool avx2 = false;  // the processor's own answer, taken only where the host allows SSE2
};

// Whether this processor and its operating system run AVX2 code; hosts report no such bit.
inline bool ProcessorHasAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

inline CpuFeatures ReadCpuFeatures(const HostFunctions* host) {
  const int32_t flags = host->cpuFlags();
  const bool sse2 = (flags & CpuSse2) != 0;
  return CpuFeatures{host->mmxEnabled(), (flags & CpuIntegerSse) != 0, sse2,
                     sse2 && ProcessorHasAvx2()};
}
