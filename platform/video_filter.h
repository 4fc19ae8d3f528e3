// Base class of every filter: fifteen virtual operations, in the host kit's slot order, with the
// kit's default behaviour. The callback adapters in frame/ reach these operations.
#pragma once

#include <cstdint>

#include "platform/plugin_records.h"

class VDXVideoFilter {
 public:
  VDXVideoFilter() = default;
  VDXVideoFilter(const VDXVideoFilter&) = default;
  VDXVideoFilter& operator=(const VDXVideoFilter&) = default;

  virtual ~VDXVideoFilter() = default;
  virtual bool Init() { return true; }
  virtual int32_t DescribeOutput() = 0;
  virtual void Start() {}
  virtual void Run() = 0;
  virtual void End() {}
  virtual bool Configure(WindowHandle parent) { return parent != nullptr; }
  virtual void DescribeSettings(char* /*buffer*/, int /*maxLength*/) {}
  virtual void WriteScriptLine(char* /*buffer*/, int /*maxLength*/) {}
  virtual int SaveState(char* /*buffer*/, int /*maxLength*/) { return 0; }
  virtual int LoadState(const char* /*buffer*/, int /*length*/) { return 0; }
  virtual int64_t SourceFrameFor(int64_t frame) { return frame; }
  virtual bool RequestSourceFrames(int64_t frame, FramePrefetcher* prefetcher) {
    prefetcher->prefetchFrame(0, SourceFrameFor(frame), 0);
    return true;
  }
  virtual bool HandleEvent(uint32_t event, const void* /*eventData*/) {
    return event == kEventCachesInvalidated ? DropCaches() : false;
  }
  virtual bool DropCaches() { return false; }

  static constexpr uint32_t kEventCachesInvalidated = 1;

  FilterActivation* activation = nullptr;
  const HostFunctions* hostFunctions = nullptr;
};
