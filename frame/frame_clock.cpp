#include "frame/frame_clock.h"

#include <limits>

namespace {

constexpr int32_t kFrameNumberHostVersion = 12;

}  // namespace

void FrameClock::Restart() {
  calls_ = 0;
  ticked_ = false;
  last_ = FrameTick{};
}

FrameTick FrameClock::Tick(const FrameBitmap& source, int32_t hostApiVersion) {
  const int64_t frame = hostApiVersion >= kFrameNumberHostVersion ? source.frameNumber : calls_;
  const bool follows =
      ticked_ && last_.frame != std::numeric_limits<int64_t>::max() && frame == last_.frame + 1;
  ++calls_;
  ticked_ = true;
  last_ = FrameTick{frame, follows};
  return last_;
}
