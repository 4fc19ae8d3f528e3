/*
 * Filters a frame against the two before and the two after it, so the output runs two frames late
 * once five frames are in. Start allocates five history slots and builds the division table; Run
 * stores the incoming frame in a slot and hands rows of the window to a kernel. While the history
 * fills, frames go to slots by number and the backward kernel stands in; after that `slots` keeps
 * the slots in time order and is rotated once per frame.
 */
#include "filters/noise/vhs_ii.h"

#include "filters/noise/vhs_kernels.h"
#include "filters/noise/vhs_quiet_test.h"
#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {
// Positions in `slots`, from the oldest frame to the newest, not slot numbers.
enum Slot : int { P2 = 0, P1 = 1, C = 2, F1 = 3, F2 = 4 };
}  // namespace

bool TOVRA_VHS_II::Init() {
  history = RgbHistory{};
  return true;
}

int32_t TOVRA_VHS_II::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  if (host >= 12 && source.layout->format != XRGB8888) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats | LagFlags(2);
}

void TOVRA_VHS_II::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  const bool handled = host < 12 || activation->source->pixmap->format == XRGB8888;
  // Width 0 for an unhandled format leaves Run with nothing to do.
  if (!AllocateRgbHistory(history, 5, handled ? layout.source.width[0] : 0,
                          layout.source.height[0]))
    ReportOutOfMemory(hostFunctions);
  InitVhsKernels(kernels, ReadCpuFeatures(hostFunctions));
  weight = VhsWeight(settings.mode);
  table.Build(weight + 3);
  clock.Restart();
  RestartHistory();
}

void TOVRA_VHS_II::RestartHistory() {
  frameCounter = 0;
  // With this order the fifth frame, n = 4, goes to slots[F2] = 4, just after the priming frames
  // in slots 0 to 3.
  for (int s = 0; s < 5; ++s) slots[s] = s;
}

void TOVRA_VHS_II::End() { FreeRgbHistory(history); }

// The first two calls only fill the history; the third and fourth write their own frames
// filtered against the frames before; from the fifth on the centre frame is written.
void TOVRA_VHS_II::Run() {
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
  const int slot = n < 4 ? static_cast<int>(n) : 0;  // the slot of a frame still priming
  // Valid for n = 2 and 3, the calls that read it: {2, 1, 0}, then {3, 2, 1}.
  const int backward[3] = {slot, slot - 1, slot - 2};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = source.data[0] + source.pitch[0] * y;
    uint8_t* out = destination.data[0] + destination.pitch[0] * y;
    if (n < 4) {
      SplitIntoSlot(kernels, in, history, slot, y);
      // Seeds the running row just before the kernel first uses it.
      if (n == 2) AverageIntoRunning(history, 0, 1, y);
      if (n >= 2) {
        TakeWindowRows(history, backward, 3, y, row);
        row.out = out;
        kernels.backward(row);
      }
      continue;
    }
    SplitIntoSlot(kernels, in, history, slots[F2], y);
    TakeWindowRows(history, slots, 5, y, row);
    row.out = out;
    kernels.centred(row);
  }
  // Turns {0, 1, 2, 3, 4} into {1, 2, 3, 4, 0}: the slot of the oldest frame takes the next one,
  // and the centre moves on by one frame. This waits until the row loop is done, since all rows of
  // a frame share one order.
  if (n >= 4)
    for (int& slot : slots) slot = (slot + 1) % 5;
}

void TOVRA_VHS_II::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Thresholds : (%d,%d) Mode : %d", settings.level1,
                 settings.level2, settings.mode);
}

void TOVRA_VHS_II::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d)", settings.level1, settings.level2,
                 settings.mode);
}

void TOVRA_VHS_II::Config(const ScriptValue* arguments, int count) {
  settings.level1 = ScriptLow16(arguments, count, 0);
  settings.level2 = ScriptLow16(arguments, count, 1);
  settings.mode = ScriptLow8(arguments, count, 2);
}
