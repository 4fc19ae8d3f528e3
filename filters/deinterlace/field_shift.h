// Field Shift: rebuilds each frame from one field of the previous input frame and one field of
// the current one, for material whose fields are out of step. Rows are counted from the bottom
// of the picture on every host interface. In file mode the shift is chosen per frame range.
#pragma once

#include <cstdint>

#include "filters/deinterlace/range_file.h"
#include "frame/aligned_buffer.h"
#include "frame/frame_clock.h"
#include "frame/frame_layout.h"
#include "frame/settings_text.h"
#include "platform/video_filter.h"

class TOVRA_Field_Shift : public VDXVideoFilter {
 public:
  enum ShiftMode : uint8_t {
    NoShift = 0,       // no range holds the frame (file mode)
    TopTop = 1,        // the previous frame's top field in its own place
    BottomBottom = 2,  // the previous frame's bottom field in its own place
    BottomTop = 3,     // the previous frame's bottom field moved up into the top field
    TopBottom = 4,     // the previous frame's top field moved down into the bottom field
  };

  struct Settings {
    uint8_t shiftMode = TopTop;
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
    // The rows of the previous input frame that this frame takes, and the ones this frame
    // leaves for the next: a shift in place reads one while it fills the other.
    AlignedBuffer fields[2];
    AlignedBuffer rows[2];  // the first frame's blend keeps the rows it overwrites here
  };

  uint8_t ShiftFor(int64_t frame) const;
  void FreeBuffers();
  void Keep(const FramePlanes& source, int parity);
  void BlendFirstFrame(const FramePlanes& source, const FramePlanes& destination);
  void Shift(uint8_t mode, int nextParity, const FramePlanes& source,
             const FramePlanes& destination);
  void CopyThrough(const FramePlanes& source, const FramePlanes& destination);

  VideoMode videoMode = ModeLegacyRgb32;
  int planeCount = 0;
  PlaneShape shape[3] = {};
  FrameLayout layout{};
  // Only one field of the previous input frame is ever read again, so only that field is kept
  // (rows packed, bottom row first): -1 none, 0 the bottom field (even rows), 1 the top field.
  PlaneBuffers buffers[3] = {};
  int8_t keptParity = -1;
  uint8_t keptField = 0;  // which of `fields` holds the kept field
  FrameClock clock;
  RangeTable ranges{};
};

// What the host receives for this filter (field_shift_definition.cpp).
extern FilterDefinition fieldShiftDefinition;
