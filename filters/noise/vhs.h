// VHS I: temporal noise reduction for 32-bit RGB tape captures. A pixel that stayed nearly
// unchanged over this frame and the two before it is replaced by a weighted mean of the three
// and of its running value; a moving pixel passes and restarts its running value.
#pragma once

#include <cstdint>

#include "filters/noise/division_table.h"
#include "filters/noise/rgb_history.h"
#include "filters/noise/vhs_kernels.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_VHS : public VDXVideoFilter {
 public:
  struct Settings {
    uint16_t level1 = 12;
    uint16_t level2 = 16;
    uint8_t mode = 1;  // weight of the running value: 1, 4 or 8 for modes 1, 2, 3
  };

  bool Init() override;
  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  void End() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  Settings settings;

 private:
  // The history starts again at the first frame after Start and after any jump, so that the
  // output equals a sequential run from that frame.
  void RestartHistory();

  FrameLayout layout{};
  RgbHistory history{};
  ByteDivisionTable table{};
  VhsKernels kernels{};
  int32_t weight = 1;
  FrameClock clock{};
  uint32_t frameCounter = 0;                          // frames since the history started
  uint8_t current = 2, previous = 1, beforeThat = 0;  // slots
};

// What the host receives for this filter (vhs_definition.cpp).
extern FilterDefinition vhsDefinition;
