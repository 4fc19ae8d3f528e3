/*
 * Builds the output from the bottom row up in three runs: bright pixels only, then unchanged rows,
 * then black. Start must come before Run, which steps by the pitches stored there. The band
 * heights keep their configured values; Run limits them to the picture in local variables.
 */
#include "filters/geometry/wide_screen.h"

#include <algorithm>
#include <cstring>

#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

// A subtitle pixel: red, green and blue each at least 32.
inline uint32_t KeepIfBright(uint32_t pixel) {
  // Each mask tests the top three bits of one colour byte, so 0x00FFFF1F turns black because its
  // lowest byte is only 31.
  const bool bright = (pixel & 0xE0u) != 0 && (pixel & 0xE000u) != 0 && (pixel & 0xE00000u) != 0;
  return bright ? pixel : 0u;
}

}  // namespace

int32_t TOVRA_WideScreen::DescribeOutput() {
  const int32_t host = HostApiVersion();
  if (host >= 12 && activation->source->layout->format != XRGB8888) return NotSupported;
  activation->destination->offset = activation->source->offset;
  return host >= 14 ? AltFormats | PureTransform : AltFormats;
}

void TOVRA_WideScreen::Start() {
  // The walk direction must match the bottom-up pointers Run starts from, or the pitches would
  // lead away from the picture.
  layout = FillFrameLayout(*activation, HostApiVersion(), RowWalk::BottomUp);
}

void TOVRA_WideScreen::Run() {
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  if (width <= 0 || height <= 0) return;
  const int32_t host = HostApiVersion();
  const VideoMode mode = host >= 12 ? ModeXRGB8888 : ModeLegacyRgb32;
  uint8_t* source = BottomUpPlanesOf(*activation->source, host, mode).data[0];
  uint8_t* destination = BottomUpPlanesOf(*activation->destination, host, mode).data[0];
  const int32_t sourceStep = layout.source.pitch[0];
  const int32_t destinationStep = layout.destination.pitch[0];
  const size_t rowBytes = static_cast<size_t>(width) * 4;

  // Bands larger than the picture are limited to it; the bottom band is laid first.
  const int32_t bottom = std::min<int32_t>(settings.bottomSize, height);
  // The bottom band has priority: with height 480, bottom 400 and top 200, the top gets 80 rows
  // and the middle none.
  const int32_t top = std::min<int32_t>(settings.topSize, height - bottom);
  const int32_t middle = height - bottom - top;

  for (int32_t row = 0; row < bottom; ++row) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, source + 4 * x, 4);
      pixel = KeepIfBright(pixel);
      std::memcpy(destination + 4 * x, &pixel, 4);
    }
    source += sourceStep;
    destination += destinationStep;
  }
  for (int32_t row = 0; row < middle; ++row) {
    // Source and destination may be the same row, which then needs no copy; memmove also allows
    // partial overlap.
    if (source != destination) std::memmove(destination, source, rowBytes);
    source += sourceStep;
    destination += destinationStep;
  }
  // Nothing is read here, so only the destination advances.
  for (int32_t row = 0; row < top; ++row) {
    std::memset(destination, 0, rowBytes);
    destination += destinationStep;
  }
}

void TOVRA_WideScreen::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Top size : %d Bottom size : %d", settings.topSize,
                 settings.bottomSize);
}

void TOVRA_WideScreen::WriteScriptLine(char* buffer, int maxLength) {
  // The argument order must match Config, which takes the top size first.
  FormatSettings(buffer, maxLength, "Config(%d, %d)", settings.topSize, settings.bottomSize);
}

void TOVRA_WideScreen::Config(const ScriptValue* arguments, int count) {
  settings.topSize = ScriptLow16(arguments, count, 0);
  settings.bottomSize = ScriptLow16(arguments, count, 1);
}
