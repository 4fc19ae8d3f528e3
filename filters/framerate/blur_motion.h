// Correct Frame Rate Blur: after a frame-rate increase by repeated frames, the last repeat of a
// run is replaced by the average of itself and the new frame that follows, so that motion no
// longer stutters on the added frame. 32-bit RGB and packed 4:2:2; the output lags one frame.
#pragma once

#include <cstdint>

#include "filters/framerate/blur_motion_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/cpu_features.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_BlurMotion : public VDXVideoFilter {
 public:
  bool Init() override;
  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  void End() override;

 private:
  FrameLayout layout{};
  bool handled = false;  // a format the filter accepted
  CpuFeatures cpu{};
  BlurMotionKernels kernels{};
  BlurAverageFn average = nullptr;          // the routine for this run's rows
  BlurShowKeepFn showAndKeep = nullptr;     // the kept rows shown and replaced, for this frame size
  BlurShowKeepFn averageAndKeep = nullptr;  // average and replace in one pass; null: in two
  int32_t groups = 0;                       // 32-bit groups per row
  int32_t rows = 0;
  AlignedBuffer previous;  // the last source frame, rows back to back
  FrameClock clock;
  bool previousRepeated = false;  // the kept frame repeated the one before it
};

// What the host receives for this filter (blur_motion_definition.cpp).
extern FilterDefinition blurMotionDefinition;
