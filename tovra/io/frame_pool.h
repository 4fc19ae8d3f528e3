// Frame buffers handed back after use and given out again for the next frame of the same shape,
// so that a run makes no new buffers (no allocation, no page faults) once it is going.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/frame_binding.h"
#include "host/frame_buffer.h"

namespace tovra {

// Format, size and plane layout: frames of one shape can stand in for each other.
struct FrameShape {
  int32_t format = 0;
  int32_t width = 0;
  int32_t height = 0;
  PlanePitches pitches;
  int32_t misalign = 0;
};
FrameShape ShapeOf(const Frame& frame);
FrameShape ShapeFor(int32_t format, int32_t width, int32_t height, const FrameSpacing& spacing);

// Shared by the threads of a run.
class FramePool {
 public:
  explicit FramePool(size_t keep) : keep_(keep) {}

  // A frame of `shape`: a kept one, its picture holding what it held last (padding and guards
  // as made), or a new one, cleared.
  Frame Take(const FrameShape& shape);
  // Keeps the frame for a later Take, or lets it go when enough are kept.
  void Give(Frame&& frame);

 private:
  std::mutex mutex_;
  std::vector<Frame> kept_;
  size_t keep_;
};

// Take from `pool`, or a new frame when there is none.
Frame TakeFrame(FramePool* pool, const FrameShape& shape);
void GiveFrame(FramePool* pool, Frame&& frame);
// A copy of `frame` in a frame of the same shape from `pool`.
Frame CopyFrame(FramePool* pool, const Frame& frame);
// Every picture byte 0 (padding and guards untouched).
void ClearPicture(Frame& frame);

}  // namespace tovra
