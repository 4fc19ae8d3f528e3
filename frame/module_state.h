// The only module-wide state: the host's interface version recorded at entry, and the list of
// handles of the registered definitions (kept in module_entry.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The interface version in force: the lower of the host's offer and the module's answer (14);
// 0 until the entry point has run successfully.
int32_t HostApiVersion();

// Test seam: the allocator of the handle list (a failing one makes entry answer 1), and a way to
// set the version without going through entry.
using HandleListAllocator = void* (*)(size_t bytes);
void SetHandleListAllocator(HandleListAllocator allocator);
void SetHostApiVersionForTesting(int32_t version);
