/*
 * Allocates and frees 16-byte-aligned blocks.
 */
#include "frame/aligned_buffer.h"

#include <cstdint>

bool Allocate(AlignedBuffer& buffer, size_t bytes) {
  // Overwrites the old pointers without freeing them, so free a held block first.
  buffer = AlignedBuffer{};
  if (bytes > SIZE_MAX - 16) return false;
  void* allocation = AllocateBlock(bytes + 16);
  if (allocation == nullptr) return false;
  const auto address = reinterpret_cast<uintptr_t>(allocation);
  // An allocation at 0x1008 gives data at 0x1010.
  buffer.data = reinterpret_cast<uint8_t*>((address + 15) & ~static_cast<uintptr_t>(15));
  buffer.allocation = allocation;
  buffer.size = bytes;
  return true;
}

void Free(AlignedBuffer& buffer) {
  FreeBlock(buffer.allocation);
  buffer = AlignedBuffer{};
}
