/*
 * Sends allocations to malloc and free, or to a test allocator while one is installed.
 */
#include "frame/module_memory.h"

#include <cstdlib>

namespace {

const AllocatorForTesting* testAllocator = nullptr;  // set only by tests

}  // namespace

void* AllocateBlock(size_t bytes) {
  return testAllocator != nullptr ? testAllocator->allocate(bytes) : std::malloc(bytes);
}

void FreeBlock(void* block) {
  if (block == nullptr) return;
  // The choice is made at release time, so do not switch allocators while blocks are held.
  if (testAllocator != nullptr) {
    testAllocator->release(block);
  } else {
    std::free(block);
  }
}

const AllocatorForTesting* SetAllocatorForTesting(const AllocatorForTesting* allocator) {
  const AllocatorForTesting* previous = testAllocator;
  testAllocator = allocator;
  return previous;
}
