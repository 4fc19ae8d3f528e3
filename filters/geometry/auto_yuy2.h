// Auto YUY2: converts planar 4:2:0 frames into YUYV, UYVY or planar 4:2:2, interpolating the
// missing chroma rows as progressive or interlaced material, or per chroma sample by whether
// the fields disagree there (automatic), or painting those places (test, to tune the threshold).
#pragma once

#include <cstdint>

#include "filters/geometry/auto_yuy2_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_AutoYUY2 : public VDXVideoFilter {
 public:
  enum OutputFormat : uint8_t { OutputYuyv = 0, OutputUyvy = 1, OutputPlanar422 = 2 };
  enum ConvertMode : uint8_t { Progressive = 0, Interlaced = 1, Automatic = 2, Test = 3 };

  struct Settings {
    uint8_t outputFormat = OutputPlanar422;
    uint8_t convertMode = Progressive;
    uint8_t threshold = 4;  // automatic and test modes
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
  void FreeFlagRows();

  ChromaWeightTables tables{};
  AlignedBuffer flagRows[3] = {};
  FrameLayout layout{};
  AutoYuy2Kernels kernels{};
};

// What the host receives for this filter (auto_yuy2_definition.cpp).
extern FilterDefinition autoYuy2Definition;
