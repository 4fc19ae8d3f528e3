// InterlaceMotion: for material whose frame rate was doubled by repeating frames. A repeat
// passes as it is; a new frame comes out woven with the frame before it (the kept frame's even
// rows, the new frame's odd rows), so that the change of picture falls between the fields.
// 32-bit RGB and packed 4:2:2.
#pragma once

#include <cstdint>

#include "filters/framerate/blur_motion_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_InterlaceMotion : public VDXVideoFilter {
 public:
  bool Init() override;
  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  void End() override;

 private:
  FrameLayout layout{};
  bool handled = false;  // a format the filter accepted
  int32_t groups = 0;    // 32-bit groups per row
  int32_t rows = 0;
  AlignedBuffer stored;                  // the even rows of the last new frame, back to back
  BlurShowKeepFn showAndKeep = nullptr;  // a kept row shown and replaced, for this frame size
  FrameClock clock;
};

// What the host receives for this filter (interlace_motion_definition.cpp).
extern FilterDefinition interlaceMotionDefinition;
