// Buffers read by vector code start on 16-byte boundaries: allocated 16 bytes larger, rounded up,
// and the unrounded address kept for freeing. A plain struct, copied field by field with its
// filter; only the instance whose Start allocated it frees it, in End.
#pragma once

#include <cstddef>
#include <cstdint>

struct AlignedBuffer {
  uint8_t* data = nullptr;
  void* allocation = nullptr;
  size_t size = 0;
};

// Answers false (and leaves the buffer empty) when memory runs out.
bool Allocate(AlignedBuffer& buffer, size_t bytes);
void Free(AlignedBuffer& buffer);

// Test hook only: the memory under Allocate and Free. Tests install one to make allocations
// fail (an allocate answering null is memory running out) and to see what is still held;
// nothing in the module installs one, and without one Allocate and Free use malloc and free.
// A buffer must be freed under the allocator that allocated it.
struct AllocatorForTesting {
  void* (*allocate)(size_t bytes);
  void (*release)(void* allocation);
};
// Installs `allocator` (null restores malloc and free) and answers the one it replaces.
const AllocatorForTesting* SetAllocatorForTesting(const AllocatorForTesting* allocator);
