// Remove Frames: drops a run of frames from every period of the source by telling the host which
// source frame each output frame is; rewrites frame rate and count. Never touches pixels.
#pragma once

#include <cstdint>

#include "platform/video_filter.h"

class TOVRA_RemoveFrames : public VDXVideoFilter {
 public:
  struct Settings {
    int32_t offset = 3;   // first removed frame within each period
    int32_t removed = 1;  // consecutive frames removed per period
    int32_t period = 5;   // source frames per period
  };

  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override {}
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  bool RequestSourceFrames(int64_t frame, FramePrefetcher* prefetcher) override;
  void Config(const ScriptValue* arguments, int count);

  // Output frame n's source frame, and the frame count that survives from `sourceCount`.
  static int64_t SourceFrame(const Settings& settings, int64_t outputFrame);
  static int64_t SurvivingCount(const Settings& settings, int64_t sourceCount);

  Settings settings;
};

// What the host receives for this filter (remove_frames_definition.cpp).
extern FilterDefinition removeFramesDefinition;
