#include "tovra/io/frame_pool.h"

#include <cstdlib>
#include <cstring>

namespace tovra {

namespace {

bool SameShape(const FrameShape& a, const FrameShape& b) {
  for (int p = 0; p < 3; ++p)
    if (a.pitches.pitch[p] != b.pitches.pitch[p]) return false;
  return a.format == b.format && a.width == b.width && a.height == b.height &&
         a.misalign == b.misalign;
}

// The lowest row of a plane in memory: the top row, or the bottom one for a negative pitch.
const uint8_t* LowestRow(const Frame& frame, int plane) {
  const int32_t rows = frame.planeSize(plane).rows;
  if (frame.pitch(plane) >= 0 || rows == 0) return frame.plane(plane);
  return frame.plane(plane) + frame.pitch(plane) * (rows - 1);
}

// Row y of a plane without the checks of Frame::Row (callers stay inside the plane).
template <class F>
void ForEachRow(const Frame& frame, F&& row) {
  for (int p = 0; p < frame.planeCount(); ++p) {
    const PlaneSize size = frame.planeSize(p);
    if (size.rows == 0 || size.rowBytes == 0) continue;
    const ptrdiff_t pitch = frame.pitch(p);
    // Rows that follow each other without padding are one run of bytes.
    if (pitch == size.rowBytes) {
      row(p, 0, static_cast<size_t>(size.rowBytes) * static_cast<size_t>(size.rows));
      continue;
    }
    for (int32_t y = 0; y < size.rows; ++y) row(p, y, static_cast<size_t>(size.rowBytes));
  }
}

}  // namespace

FrameShape ShapeOf(const Frame& frame) {
  FrameShape shape{frame.format(), frame.width(), frame.height(), PitchesOf(frame), 0};
  if (frame.planeCount() > 0 && frame.plane(0) != nullptr)
    shape.misalign = static_cast<int32_t>(reinterpret_cast<uintptr_t>(LowestRow(frame, 0)) % 16);
  return shape;
}

FrameShape ShapeFor(int32_t format, int32_t width, int32_t height, const FrameSpacing& spacing) {
  return {format, width, height, PitchesFor(format, width, height, spacing), spacing.misalign};
}

Frame FramePool::Take(const FrameShape& shape) {
  {
    std::lock_guard lock(mutex_);
    // The last one given back is the likeliest still in the cache.
    for (size_t i = kept_.size(); i-- > 0;) {
      if (!SameShape(ShapeOf(kept_[i]), shape)) continue;
      Frame frame = std::move(kept_[i]);
      kept_.erase(kept_.begin() + static_cast<ptrdiff_t>(i));
      return frame;
    }
  }
  return Frame(shape.format, shape.width, shape.height, shape.pitches.pitch, shape.misalign);
}

void FramePool::Give(Frame&& frame) {
  std::lock_guard lock(mutex_);
  if (kept_.size() < keep_) kept_.push_back(std::move(frame));
}

Frame TakeFrame(FramePool* pool, const FrameShape& shape) {
  if (pool) return pool->Take(shape);
  return Frame(shape.format, shape.width, shape.height, shape.pitches.pitch, shape.misalign);
}

void GiveFrame(FramePool* pool, Frame&& frame) {
  if (pool) pool->Give(std::move(frame));
}

Frame CopyFrame(FramePool* pool, const Frame& frame) {
  Frame copy = TakeFrame(pool, ShapeOf(frame));
  ForEachRow(frame, [&](int p, int32_t y, size_t bytes) {
    std::memcpy(copy.plane(p) + copy.pitch(p) * y, frame.plane(p) + frame.pitch(p) * y, bytes);
  });
  return copy;
}

void ClearPicture(Frame& frame) {
  ForEachRow(frame, [&](int p, int32_t y, size_t bytes) {
    std::memset(frame.plane(p) + frame.pitch(p) * y, 0, bytes);
  });
}

}  // namespace tovra
