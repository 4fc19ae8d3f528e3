// Chroma Shift: moves the Cb and the Cr plane horizontally, each by its own number of pixels
// to the left or right, to put chroma back under its luma; when both would move alike it
// moves the luma the other way instead. 32-bit RGB (through YCbCr and back), packed 4:2:2
// and the planar YCbCr formats.
#pragma once

#include <cstdint>

#include "filters/geometry/chroma_shift_kernels.h"
#include "filters/geometry/chroma_shift_tables.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_layout.h"
#include "platform/video_filter.h"

class TOVRA_ChromaShift : public VDXVideoFilter {
 public:
  struct Settings {
    uint16_t cbShift = 7;  // luma pixels
    uint16_t crShift = 7;
    bool cbEnabled = true;
    bool crEnabled = true;
    bool cbLeft = true;  // false: to the right
    bool crLeft = true;
  };

  // One plane's move: by `samples` of the plane, vacated samples taking `fill`.
  struct Move {
    int32_t samples;
    bool left;
    uint8_t fill;
  };
  struct Moves {
    Move luma, cb, cr;
  };
  // The moves the settings ask for on frames of `mode`.
  static Moves MovesFor(const Settings& settings, VideoMode mode);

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
  void FreeWorkRows();
  void RunRgb(const FramePlanes& source, const FramePlanes& destination, const Moves& moves);
  void RunPacked(const FramePlanes& source, const FramePlanes& destination, const Moves& moves);
  void RunPlanar(const FramePlanes& source, const FramePlanes& destination, const Moves& moves);

  ChromaShiftTables tables;
  ChromaShiftKernels kernels{};
  FrameLayout layout{};
  VideoMode mode = ModeLegacyRgb32;
  bool handled = false;  // a format the filter accepted
  // RGB frames are worked on row by row in these; packed frames use the first for a row copy.
  AlignedBuffer work[3];
  int32_t pairs = 0;  // 32-bit groups of a packed row
};

// What the host receives for this filter (chroma_shift_definition.cpp).
extern FilterDefinition chromaShiftDefinition;
