// Add Border: enlarges the frame by a border of one colour on each side and places the source
// picture inside it unchanged. 32-bit RGB, packed 4:2:2, the planar YCbCr formats and Y8.
#pragma once

#include <cstdint>

#include "frame/frame_layout.h"
#include "platform/video_filter.h"

// The colour of the border as the frame's own components.
struct BorderColour {
  uint8_t y, cb, cr;
};
BorderColour BorderColourOf(uint8_t red, uint8_t green, uint8_t blue);

class TOVRA_AddBorder : public VDXVideoFilter {
 public:
  struct Settings {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
  };

  // Borders of one plane: rows at the top and bottom, samples on the left and right.
  struct Sides {
    int32_t top, bottom, left, right;
    bool any() const { return (top | bottom | left | right) != 0; }
  };

  int32_t DescribeOutput() override;
  void Start() override;
  void Run() override;
  bool Configure(WindowHandle parent) override;
  void DescribeSettings(char* buffer, int maxLength) override;
  void WriteScriptLine(char* buffer, int maxLength) override;
  void Config(const ScriptValue* arguments, int count);

  Settings settings;

 private:
  void BorderPlane(int plane, uint8_t* source, uint8_t* destination);

  // Worked out by DescribeOutput for the frames the host then allocates.
  Sides sides{};        // plane 0, on the chroma grid of the source format
  Sides chromaSides{};  // planes 1 and 2 of the planar formats
  VideoMode mode = ModeLegacyRgb32;
  // Worked out by Start.
  FrameLayout layout{};
  uint32_t fillWord = 0;  // RGB and packed modes: one pixel, or one pixel pair
  BorderColour colour{};
};

// What the host receives for this filter (add_border_definition.cpp).
extern FilterDefinition addBorderDefinition;
