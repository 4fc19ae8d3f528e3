#include "frame/aligned_buffer.h"

#include <cstdlib>

namespace {

const AllocatorForTesting* testAllocator = nullptr;  // set only by tests

}  // namespace

bool Allocate(AlignedBuffer& buffer, size_t bytes) {
  buffer = AlignedBuffer{};
  if (bytes > SIZE_MAX - 16) return false;
  void* allocation =
      testAllocator != nullptr ? testAllocator->allocate(bytes + 16) : std::malloc(bytes + 16);
  if (allocation == nullptr) return false;
  const auto address = reinterpret_cast<uintptr_t>(allocation);
  buffer.data = reinterpret_cast<uint8_t*>((address + 15) & ~static_cast<uintptr_t>(15));
  buffer.allocation = allocation;
  buffer.size = bytes;
  return true;
}

void Free(AlignedBuffer& buffer) {
  if (buffer.allocation != nullptr) {
    if (testAllocator != nullptr) {
      testAllocator->release(buffer.allocation);
    } else {
      std::free(buffer.allocation);
    }
  }
  buffer = AlignedBuffer{};
}

const AllocatorForTesting* SetAllocatorForTesting(const AllocatorForTesting* allocator) {
  const AllocatorForTesting* previous = testAllocator;
  testAllocator = allocator;
  return previous;
}
