/*
 * Runs a deinterlacer on every Nth frame from a chosen offset and passes the other frames through.
 * Start records the layout, picks routines for the processor and allocates one blend frame and two
 * maps; Run asks the frame clock for the frame's number, and either hands these buffers to
 * SmartDeinterlaceFrame or copies the picture. End frees what Start allocated, so Run is valid
 * only between the two. The settings come from Config, which reads its arguments in the order
 * WriteScriptLine writes them.
 */
#include "filters/deinterlace/smart_deinterlace.h"

#include <cstring>

#include "filters/deinterlace/smart_deinterlace_frame.h"
#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

inline uint8_t* RowOf(uint8_t* base, ptrdiff_t pitch, int32_t row) { return base + pitch * row; }

bool AllocateZeroed(AlignedBuffer& buffer, uint64_t bytes) {
  // Sizes arrive in 64 bits, so on a 32-bit build an oversized request is refused here instead of
  // being shortened by the cast.
  if (bytes > SIZE_MAX / 2 || !Allocate(buffer, static_cast<size_t>(bytes))) return false;
  std::memset(buffer.data, 0, static_cast<size_t>(bytes));
  return true;
}

}  // namespace

bool TOVRA_Smart_Deinterlace::Init() {
  blendFrame = AlignedBuffer{};
  rawMap = AlignedBuffer{};
  cleanMap = AlignedBuffer{};
  return true;
}

int32_t TOVRA_Smart_Deinterlace::DescribeOutput() {
  const int32_t host = HostApiVersion();
  // The format is looked at only from host version 12 on; with older hosts the test stops before
  // it reads the layout.
  if (host >= 12 && activation->source->layout->format != XRGB8888) return NotSupported;
  activation->destination->offset = activation->source->offset;
  return host >= 14 ? AltFormats | PureTransform : AltFormats;
}

// The pointers held now may be a copied instance's; they are replaced, never freed, here.
void TOVRA_Smart_Deinterlace::Start() {
  layout = FillFrameLayout(*activation, HostApiVersion(), RowWalk::BufferOrder);
  SmartDeinterlaceKernels kernels{};
  InitSmartDeinterlaceKernels(kernels, ReadCpuFeatures(hostFunctions));
  routines = SmartRoutinesOf(kernels);
  // Negative dimensions become 0, because the casts to unsigned below would turn them into
  // enormous sizes.
  const int32_t width = layout.source.width[0] > 0 ? layout.source.width[0] : 0;
  const int32_t height = layout.source.height[0] > 0 ? layout.source.height[0] : 0;
  mapStride = CombMapStride(width);
  blendFrame = rawMap = cleanMap = AlignedBuffer{};
  const uint64_t mapBytes = uint64_t{static_cast<uint32_t>(mapStride)} * uint64_t{uint32_t(height)};
  // Starting the product with a 64-bit 4 keeps it from overflowing 32 bits. A 1920 by 1080 frame
  // needs 8294400 + 16 = 8294416 bytes.
  if (!AllocateZeroed(blendFrame, uint64_t{4} * uint32_t(width) * uint32_t(height) + 16) ||
      !AllocateZeroed(rawMap, mapBytes + 16) || !AllocateZeroed(cleanMap, mapBytes + 16)) {
    // One allocation may fail after others succeeded, so all are released before the error is
    // reported.
    FreeBuffers();
    ReportOutOfMemory(hostFunctions);
  }
  clock.Restart();
}

void TOVRA_Smart_Deinterlace::FreeBuffers() {
  Free(blendFrame);
  Free(rawMap);
  Free(cleanMap);
}

void TOVRA_Smart_Deinterlace::End() { FreeBuffers(); }

// A period of 0, which only a script can give, treats every frame from the offset.
bool TOVRA_Smart_Deinterlace::Treated(uint32_t frame) const {
  const uint32_t period = settings.period == 0 ? 1 : settings.period;
  // With offset 10 and period 3, frames 10, 13 and 16 are treated. The comparison must come first:
  // for frame 9 the unsigned difference wraps to 4294967295, which is divisible by 3 and would
  // pass.
  return frame >= settings.offset && (frame - settings.offset) % period == 0;
}

void TOVRA_Smart_Deinterlace::Run() {
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  // Frames are chosen by their own number.
  if (Treated(static_cast<uint32_t>(clock.Tick(*activation->source).frame))) {
    // When source and destination share memory, an untreated frame is already in place and neither
    // branch runs.
    Deinterlace(source, destination);
  } else if (source.data[0] != destination.data[0]) {
    // Four bytes per pixel. Rows are copied one by one because the two pitches may differ, and
    // only the picture's width is written.
    const auto bytes = static_cast<size_t>(layout.source.width[0]) * 4;
    for (int32_t y = 0; y < layout.source.height[0]; ++y)
      std::memcpy(RowOf(destination.data[0], destination.pitch[0], y),
                  RowOf(source.data[0], source.pitch[0], y), bytes);
  }
}

void TOVRA_Smart_Deinterlace::Deinterlace(const FramePlanes& source,
                                          const FramePlanes& destination) {
  const SmartFrameWork work{routines, blendFrame.data, rawMap.data, cleanMap.data, mapStride};
  SmartDeinterlaceFrame(work, settings.threshold, source.data[0], source.pitch[0],
                        destination.data[0], destination.pitch[0], layout.source.width[0],
                        layout.source.height[0]);
}

void TOVRA_Smart_Deinterlace::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Threshold : %d Offset : %d 1/N : %d", settings.threshold,
                 static_cast<int>(settings.offset), settings.period);
}

void TOVRA_Smart_Deinterlace::WriteScriptLine(char* buffer, int maxLength) {
  // The offset is written as a signed number and Config casts it back to unsigned, so 4294967295
  // goes out as -1 and returns unchanged.
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d, %d, %d)", settings.threshold,
                 static_cast<int>(settings.offset), settings.period, settings.fourthValue,
                 settings.fifthValue ? 1 : 0);
}

void TOVRA_Smart_Deinterlace::Config(const ScriptValue* arguments, int count) {
  settings.threshold = ScriptLow8(arguments, count, 0);
  settings.offset = static_cast<uint32_t>(ScriptInt(arguments, count, 1));
  settings.period = ScriptLow8(arguments, count, 2);
  settings.fourthValue = ScriptLow8(arguments, count, 3);
  settings.fifthValue = ScriptFlag(arguments, count, 4);
}
