// VHS III: the tape-restoration filter. Every format is worked on as 16-bit Y, U, V planes;
// up to five stages run on them: temporal noise filters on luminance and on chrominance (VHS
// II's centred five-frame window), a transient improvement ("DTi") for chrominance and one
// for luminance, each before or after the noise filters, and a horizontal chroma shift.
// Output frames lag the input by two frames.
#pragma once

#include <cstdint>

#include "filters/noise/vhs_iii_kernels.h"
#include "filters/noise/vhs_iii_planes.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_VHS_III : public VDXVideoFilter {
 public:
  // 33 bytes, in the order the dialog saves and restores them.
  struct Settings {
    uint16_t lumaLevel1 = 5;
    uint16_t lumaLevel2 = 8;
    uint16_t chromaLevel1 = 14;
    uint16_t chromaLevel2 = 20;
    uint16_t uvDtiLevelMax = 100;
    uint16_t uvDtiLevelMin = 25;
    uint16_t yDtiLevelMax = 200;
    uint16_t yDtiLevelMin = 80;
    uint8_t lumaMode = 1;
    uint8_t chromaMode = 2;
    uint8_t uvDtiSize1 = 8;
    uint8_t uvDtiSize2 = 4;
    uint8_t yDtiSize1 = 5;
    uint8_t yDtiSize2 = 3;
    uint8_t shiftSize = 7;       // luminance pixels
    uint8_t shiftDirection = 1;  // 1 left, 2 right
    bool shiftEnable = false;
    bool lumaEnable = false;
    bool chromaEnable = false;
    bool uvDtiEnable = false;
    bool uvDtiFirst = false;
    bool uvDtiTest = false;
    bool yDtiEnable = false;
    bool yDtiFirst = false;
    bool yDtiTest = false;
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
  void ForgetBuffers();  // clears the pointers without freeing
  void FreeBuffers();
  void ConvertIn(const FramePlanes& source, int16_t* const (&planes)[3]);
  void ConvertOut(int16_t* const (&planes)[3], const FramePlanes& destination);
  // Runs one stage on component c from its current plane into the other working plane.
  template <class Stage>
  void Alternate(int c, Stage stage);

  VhsIIITables tables{};  // built in Init, kept until the filter is destroyed
  FrameLayout layout{};
  VideoMode mode = ModeLegacyRgb32;
  bool handled = false;
  VhsIIIKernels kernels{};
  VhsPlaneShape shape[3]{};       // Y, U, V
  AlignedBuffer working[2][3]{};  // two sets of Y, U, V
  AlignedBuffer history[5][3]{};
  AlignedBuffer running[3]{};
  AlignedBuffer lumaTable{}, chromaTable{};
  int current[3] = {0, 0, 0};  // the working set holding each component's current plane
  FrameClock clock{};
  uint32_t calls = 0;  // Run calls since the history started, counted up to 4
  int newestSlot = 0;  // the history slot of the newest frame
};

// What the host receives for this filter (vhs_iii_definition.cpp).
extern FilterDefinition vhsIIIDefinition;
