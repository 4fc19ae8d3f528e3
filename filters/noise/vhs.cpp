/*
 * Filters a frame against the two before it, using three history slots whose roles rotate. Start
 * sizes the history, builds the division table for the chosen mode and resets the roles; Run then
 * splits pixel rows into a slot and hands the kernel the window rows, newest first. The first two
 * frames after a restart are copied through while they fill the history and seed the running
 * planes.
 */
#include "filters/noise/vhs.h"

#include <cstring>

#include "filters/noise/vhs_kernels.h"
#include "filters/noise/vhs_quiet_test.h"
#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

bool TOVRA_VHS::Init() {
  history = RgbHistory{};
  return true;
}

int32_t TOVRA_VHS::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  if (host >= 12 && source.layout->format != XRGB8888) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats;
}

void TOVRA_VHS::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  // An unhandled format gives width 0, so nothing is allocated and Run returns at once.
  const bool handled = host < 12 || activation->source->pixmap->format == XRGB8888;
  if (!AllocateRgbHistory(history, 3, handled ? layout.source.width[0] : 0,
                          layout.source.height[0]))
    ReportOutOfMemory(hostFunctions);
  InitVhsKernels(kernels, ReadCpuFeatures(hostFunctions));
  weight = VhsWeight(settings.mode);
  // The divisor is the three frames plus the running value's weight: 4, 7 or 11 for modes 1, 2 and
  // 3.
  table.Build(weight + 3);
  clock.Restart();
  RestartHistory();
}

// Frames 0 and 1 prime slots 0 and 1, so the third frame lands in slot 2 with the two before it in
// order.
void TOVRA_VHS::RestartHistory() {
  frameCounter = 0;
  current = 2;
  previous = 1;
  beforeThat = 0;
}

void TOVRA_VHS::End() { FreeRgbHistory(history); }

void TOVRA_VHS::Run() {
  const int32_t w = history.width, h = history.height;
  if (w <= 0 || h <= 0) return;
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  if (!clock.Tick(*activation->source).follows) RestartHistory();
  const uint32_t n = frameCounter++;
  VhsRow row{};
  row.levels = {settings.level1, settings.level2};
  row.weight = weight;
  row.table = &table;
  const int window[3] = {current, previous, beforeThat};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = source.data[0] + source.pitch[0] * y;
    uint8_t* out = destination.data[0] + destination.pitch[0] * y;
    if (n < 2) {
      // When both frames share a buffer the pixels are already in place, and memcpy must not get
      // overlapping ranges.
      if (in != out) std::memcpy(out, in, static_cast<size_t>(w) * 4);
      SplitIntoSlot(kernels, in, history, static_cast<int>(n), y);
      // Needs row y of slot 1, so it follows the split.
      if (n == 1) AverageIntoRunning(history, 0, 1, y);
      continue;
    }
    SplitIntoSlot(kernels, in, history, current, y);
    TakeWindowRows(history, window, 3, y, row);
    row.out = out;
    kernels.backward(row);
  }
  // Once all rows are done the roles move on: 2, 1, 0 becomes 0, 2, 1, so the next frame
  // overwrites the oldest one.
  if (n >= 2) {
    current = static_cast<uint8_t>((current + 1) % 3);
    previous = static_cast<uint8_t>((previous + 1) % 3);
    beforeThat = static_cast<uint8_t>((beforeThat + 1) % 3);
  }
}

void TOVRA_VHS::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Thresholds : (%d,%d) Mode : %d", settings.level1,
                 settings.level2, settings.mode);
}

void TOVRA_VHS::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d)", settings.level1, settings.level2,
                 settings.mode);
}

// The levels apply from the next Run, but the mode's weight and table are fixed in Start.
void TOVRA_VHS::Config(const ScriptValue* arguments, int count) {
  settings.level1 = ScriptLow16(arguments, count, 0);
  settings.level2 = ScriptLow16(arguments, count, 1);
  settings.mode = ScriptLow8(arguments, count, 2);
}
