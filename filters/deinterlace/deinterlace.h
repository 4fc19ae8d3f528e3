// Deinterlace: removes combing by blending the two fields (two- or three-tap vertical filter),
// by rebuilding one field from the other (interpolation or Yadif), or, in file mode, with a
// method chosen per stretch of frames from a frame-range file, freezing being one of them.
#pragma once

#include <cstdint>

#include "filters/deinterlace/deinterlace_kernels.h"
#include "filters/deinterlace/range_file.h"
#include "filters/deinterlace/yadif.h"
#include "filters/deinterlace/yadif_kernels.h"
#include "frame/aligned_buffer.h"
#include "frame/cpu_features.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "frame/settings_text.h"
#include "platform/video_filter.h"

class TOVRA_Deinterlace : public VDXVideoFilter {
 public:
  enum Mode : uint8_t {
    Freeze = 0,  // only as a mode of the frame-range file
    BlendBilinear = 1,
    BlendTrilinear = 2,
    InterpolateDiscardTop = 3,
    InterpolateDiscardBottom = 4,
    YadifDiscardBottom = 5,
    YadifDiscardTop = 6,
  };

  struct Settings {
    uint8_t mode = BlendBilinear;
    bool discardBottom = true;  // the dialog's "Discard" group: true = "Bottom field"
    bool topFieldFirst = true;  // field order for Yadif
    bool fileMode = false;
    char fileName[kPathFieldSize] = {};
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
  struct PlaneBuffers {
    AlignedBuffer rows[2];  // the in-place three-tap blend keeps the rows it overwrites here
    AlignedBuffer saved;    // file mode: this plane of the frame shown by a freeze
  };

  void FreeBuffers();
  bool AllocateBuffers();
  void ApplyMode(uint8_t mode, const FramePlanes& source, const FramePlanes& frame, bool fileMode);
  void CopyPlanes(const FramePlanes& source, const FramePlanes& destination);
  void BlendBilinearPlanes(const FramePlanes& frame);
  void InterpolatePlanes(const FramePlanes& frame, bool discardTop);
  void BlendTrilinearPlanes(const FramePlanes& source, const FramePlanes& destination);
  void BlendTrilinearInPlace(const FramePlanes& frame, bool fileMode);
  void SaveFrame(const FramePlanes& frame);
  void ShowSavedFrame(const FramePlanes& frame);
  bool SaveFlag(int64_t frame) const;

  VideoMode videoMode = ModeLegacyRgb32;
  int planeCount = 0;
  PlaneShape shape[3] = {};
  YadifKernels yadifKernels{};
  FrameLayout layout{};
  PlaneRoutines routines[3] = {};
  PlaneBuffers buffers[3] = {};
  bool savedFrameHoldsPicture = false;
  FrameClock clock;  // the frame of each Run: ranges are looked up by its number
  YadifHistory yadif{};
  RangeTable ranges{};
};

// What the host receives for this filter (deinterlace_definition.cpp).
extern FilterDefinition deinterlaceDefinition;
