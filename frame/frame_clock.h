// The number of the frame each Run works on, and whether it is the one after the frame of the
// previous Run. From host interface 12 the source bitmap carries the frame's own number; older
// hosts are counted by Run calls. A host may seek, serve frames from its cache without calling
// Run, or restart at any frame, so a filter that keeps history starts it again when the frame
// does not follow, and looks frames up in its files by their own number.
//
//   Start: clock.Restart();
//   Run:   const FrameTick tick = clock.Tick(*activation->source);
//          if (!tick.follows) { ...start the history again... }
#pragma once

#include <cstdint>

#include "frame/module_state.h"
#include "platform/frame_records.h"

struct FrameTick {
  int64_t frame = 0;     // the number of the frame this Run works on
  bool follows = false;  // false at the first Run after Restart and after any jump
};

class FrameClock {
 public:
  // Call in Start: the next Tick is a first one.
  void Restart();
  // Call once per Run, with the source bitmap of that Run.
  FrameTick Tick(const FrameBitmap& source, int32_t hostApiVersion = HostApiVersion());

  // The last tick.
  int64_t frame() const;
  bool follows() const { return follows_; }

 private:
  // 64-bit counts kept as 32-bit halves: filter objects sit right behind one pointer in the
  // host's storage, which a 64-bit field would misalign on the 32-bit host.
  struct Count {
    uint32_t low = 0;
    uint32_t high = 0;
  };
  Count calls_;
  Count last_;
  bool ticked_ = false;
  bool follows_ = false;
};
static_assert(alignof(FrameClock) <= alignof(void*));
