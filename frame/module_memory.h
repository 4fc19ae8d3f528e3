// Every block a filter holds from Start to End comes from here, so that tests can make any one
// allocation run out and see what is still held. Buffers read by vector code use AlignedBuffer,
// which allocates through these too.
#pragma once

#include <cstddef>

// Answers null when memory runs out.
void* AllocateBlock(size_t bytes);
// Null is fine.
void FreeBlock(void* block);

// Test hook only: the memory under AllocateBlock and FreeBlock. Tests install one to make
// allocations fail (an allocate answering null is memory running out) and to see what is still
// held; nothing in the module installs one, and without one malloc and free are used. A block
// must be freed under the allocator that allocated it.
struct AllocatorForTesting {
  void* (*allocate)(size_t bytes);
  void (*release)(void* allocation);
};
// Installs `allocator` (null restores malloc and free) and answers the one it replaces.
const AllocatorForTesting* SetAllocatorForTesting(const AllocatorForTesting* allocator);
