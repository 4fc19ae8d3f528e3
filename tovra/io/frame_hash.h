// A 64-bit hash of a frame's picture (the bytes of every row of every plane, not the padding):
// equal pictures of one format and size hash equal, whatever their layout in memory.
#pragma once

#include <cstdint>
#include <string>

#include "host/frame_buffer.h"

namespace tovra {

uint64_t FrameHash(const Frame& frame);
// As 16 hexadecimal digits.
std::string FrameHashText(uint64_t hash);

}  // namespace tovra
