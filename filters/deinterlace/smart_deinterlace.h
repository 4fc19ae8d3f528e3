// Smart Deinterlace: blends a frame's rows with the rows below only where the frame combs, as a
// cleaned and grown comb map says; static parts keep both fields. An offset and a period choose
// the frames treated. 32-bit RGB only, in place.
#pragma once

#include <cstdint>

#include "filters/deinterlace/smart_deinterlace_frame.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_Smart_Deinterlace : public VDXVideoFilter {
 public:
  struct Settings {
    uint8_t threshold = 10;
    uint32_t offset = 0;      // first frame treated
    uint8_t period = 1;       // every period-th frame from the offset is treated
    uint8_t fourthValue = 1;  // carried by the script line only
    bool fifthValue = false;  // carried by the script line only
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
  bool Treated(uint32_t frame) const;
  void FreeBuffers();
  void Deinterlace(const FramePlanes& source, const FramePlanes& destination);

  FrameLayout layout{};
  SmartRoutines routines{};  // the path's rounding, chosen in Start
  AlignedBuffer blendFrame;
  AlignedBuffer rawMap;
  AlignedBuffer cleanMap;
  int32_t mapStride = 0;
  FrameClock clock;
};

// What the host receives for this filter (smart_deinterlace_definition.cpp).
extern FilterDefinition smartDeinterlaceDefinition;
