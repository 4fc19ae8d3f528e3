/*
 * Numbers each Run's frame and compares it with the last one, keeping a call count and the last
 * frame between ticks.
 */
#include "frame/frame_clock.h"

#include <limits>

namespace {

constexpr int32_t kFrameNumberHostVersion = 12;

int64_t Join(uint32_t low, uint32_t high) {
  return static_cast<int64_t>((uint64_t{high} << 32) | low);
}

}  // namespace

void FrameClock::Restart() {
  calls_ = Count{};
  last_ = Count{};
  ticked_ = false;
  follows_ = false;
}

int64_t FrameClock::frame() const { return Join(last_.low, last_.high); }

FrameTick FrameClock::Tick(const FrameBitmap& source, int32_t hostApiVersion) {
  const int64_t calls = Join(calls_.low, calls_.high);
  const int64_t frame = hostApiVersion >= kFrameNumberHostVersion ? source.frameNumber : calls;
  const int64_t previous = this->frame();
  // The maximum is ruled out first because adding 1 would overflow. After frame 7 only 8 follows;
  // a repeated 7 or a 9 does not.
  follows_ = ticked_ && previous != std::numeric_limits<int64_t>::max() && frame == previous + 1;
  ticked_ = true;
  // Calls are counted even when the bitmap supplies the number.
  const auto next = static_cast<uint64_t>(calls) + 1;
  calls_ = Count{static_cast<uint32_t>(next), static_cast<uint32_t>(next >> 32)};
  const auto bits = static_cast<uint64_t>(frame);
  last_ = Count{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
  return FrameTick{frame, follows_};
}
