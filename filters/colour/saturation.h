// Sat/Hue/Bright/Contr: saturation, hue, brightness and contrast through lookup tables built at
// start, on 32-bit RGB (a 3 x 3 colour matrix) and every YCbCr layout; hue turns only planar
// chroma. Works in place and keeps nothing between frames.
#pragma once

#include <cstdint>

#include "filters/colour/saturation_kernels.h"
#include "filters/colour/saturation_tables.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_Saturation : public VDXVideoFilter {
 public:
  using Settings = SaturationSettings;

  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  // Rebuilds the tables from the settings; the dialog's preview calls it on every edit. The hue
  // table is built only for the planar frames of the last Start, the only ones that use it.
  void RebuildTables();
  const SaturationTables& Tables() const { return tables; }

  Settings settings;

 private:
  void RunRgb(const FramePlanes& source, const FramePlanes& destination);
  void RunPacked(const FramePlanes& source, const FramePlanes& destination, bool lumaFirst);
  void RunPlanar(const FramePlanes& source, const FramePlanes& destination);

  FrameLayout layout{};
  VideoMode videoMode = ModeLegacyRgb32;
  int32_t width = 0, height = 0;
  SaturationKernels kernels{};
  SaturationTables tables{};
};

// What the host receives for this filter (saturation_definition.cpp).
extern FilterDefinition saturationDefinition;
