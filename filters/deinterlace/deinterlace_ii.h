// Deinterlace II: rebuilds the even rows of a frame from the neighbouring odd rows of the frame
// itself and the vertical detail of the previous and the next frame; the odd rows stay. An
// offset and a period choose the frames treated. One frame of lag, separate destination.
#pragma once

#include <cstdint>

#include "filters/deinterlace/deinterlace_ii_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_DeinterlaceII : public VDXVideoFilter {
 public:
  struct Settings {
    bool sharpen = false;  // shown in the dialog and the settings line only
    uint32_t offset = 0;   // first frame treated
    uint8_t period = 1;    // every period-th frame from the offset is treated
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
  uint8_t* Kept(int buffer, int32_t row) const;
  void Keep(int buffer, const uint8_t* source, ptrdiff_t pitch);
  void CopyOut(int buffer, uint8_t* out, ptrdiff_t pitch);
  void BlendOut(int buffer, uint8_t* out, ptrdiff_t pitch);
  void RebuildOut(int current, const uint8_t* next, ptrdiff_t nextPitch, uint8_t* out,
                  ptrdiff_t pitch);

  FrameLayout layout{};
  int32_t rowBytes = 0;
  int32_t rows = 0;
  DeinterlaceIIBlendFn blend = nullptr;  // the variant of the format, chosen in Start
  DeinterlaceIIRebuildFn rebuild = nullptr;
  AlignedBuffer frames[2];  // two input frames, rows packed
  uint8_t bufferIndex = 1;  // the buffer holding the frame being output
  uint32_t runsSinceRestart = 0;
  FrameClock clock;
};

// What the host receives for this filter (deinterlace_ii_definition.cpp).
extern FilterDefinition deinterlaceIIDefinition;
