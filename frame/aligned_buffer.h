// Buffers read by vector code start on 16-byte boundaries: allocated 16 bytes larger, rounded up,
// and the unrounded address kept for freeing. A plain struct, copied field by field with its
// filter; only the instance whose Start allocated it frees it, in End.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/module_memory.h"  // the memory underneath, and its test hook

struct AlignedBuffer {
  uint8_t* data = nullptr;
  void* allocation = nullptr;
  size_t size = 0;
};

// Answers false (and leaves the buffer empty) when memory runs out.
bool Allocate(AlignedBuffer& buffer, size_t bytes);
void Free(AlignedBuffer& buffer);
