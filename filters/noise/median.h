// Median: replaces a sample by the median of a small window around it when it differs from
// that median by more than a per-channel threshold, so that specks and dropouts go and detail
// stays. Each channel (R, G, B or Y, Cb, Cr) is split into a plane of its own, filtered and
// merged back; interlace mode filters the two fields as separate pictures.
#pragma once

#include <cstdint>

#include "filters/noise/median_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_Median : public VDXVideoFilter {
 public:
  enum Mode : uint8_t { Square = 1, Horizontal = 2, Vertical = 3 };

  struct Settings {
    int32_t size[3] = {1, 1, 1};  // window radius per channel
    uint8_t threshold[3] = {17, 11, 8};
    bool disable[3] = {false, false, false};
    uint8_t mode = Square;
    bool testMode = false;
    bool interlaceMode = false;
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
  struct ChannelPlanes {
    AlignedBuffer source;       // the split channel (packed and RGB formats)
    AlignedBuffer destination;  // the filtered channel
    int32_t width = 0;
    int32_t height = 0;
  };

  void FreeBuffers();
  bool AllocateBuffers();
  void FilterChannel(int channel, const uint8_t* source, ptrdiff_t sourcePitch);
  void FilterField(int channel, const uint8_t* source, ptrdiff_t sourcePitch, uint8_t* out,
                   ptrdiff_t outPitch, int32_t rows);

  VideoMode videoMode = ModeLegacyRgb32;
  int channelCount = 0;
  FrameLayout layout{};
  MedianKernels kernels{};
  ChannelPlanes channels[3] = {};
  AlignedBuffer scratch;
};

// What the host receives for this filter (median_definition.cpp).
extern FilterDefinition medianDefinition;
