// Wide Screen: blacks out the top letterbox band and the bottom band except for bright pixels,
// so that subtitles burnt into the bottom band stay visible. 32-bit RGB only.
#pragma once

#include <cstdint>

#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_WideScreen : public VDXVideoFilter {
 public:
  struct Settings {
    uint16_t topSize = 0;     // rows cleared to black at the top
    uint16_t bottomSize = 0;  // rows at the bottom kept only where bright
  };

  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  Settings settings;
  FrameLayout layout{};
};

// What the host receives for this filter (wide_screen_definition.cpp).
extern FilterDefinition wideScreenDefinition;
