#include "filters/deinterlace/field_shift.h"

#include <cstring>

#include "filters/deinterlace/deinterlace_kernels.h"
#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

constexpr uint32_t kLowestFileMode = TOVRA_Field_Shift::TopTop;
constexpr uint32_t kHighestFileMode = TOVRA_Field_Shift::TopBottom;

bool AcceptedFormat(int32_t format) {
  switch (format) {
    case XRGB8888:
    case Y8:
    case UYVY:
    case YUYV:
    case YUV444Planar:
    case YUV422Planar:
    case YUV420Planar:
    case YUV411Planar:
    case YUV410Planar:
      return true;
    default:
      return false;
  }
}

inline uint8_t* RowOf(const FramePlanes& planes, int plane, int32_t row) {
  return planes.data[plane] + planes.pitch[plane] * row;
}

// Which field of which frame fills an output row, by shift mode: the row's own position or the
// other parity, of the current or the previous frame.
struct RowSource {
  bool fromPrevious;
  int32_t rowOffset;  // added to the output row
};
RowSource SourceOf(uint8_t mode, int32_t row) {
  const bool bottomField = (row & 1) == 0;
  switch (mode) {
    case TOVRA_Field_Shift::TopTop:
      return {!bottomField, 0};
    case TOVRA_Field_Shift::BottomBottom:
      return {bottomField, 0};
    case TOVRA_Field_Shift::BottomTop:
      return bottomField ? RowSource{false, 0} : RowSource{true, -1};
    default:  // TopBottom
      return bottomField ? RowSource{true, 1} : RowSource{false, 0};
  }
}

bool IsShift(uint8_t mode) {
  return mode >= TOVRA_Field_Shift::TopTop && mode <= TOVRA_Field_Shift::TopBottom;
}

}  // namespace

bool TOVRA_Field_Shift::Init() {
  for (auto& plane : copies) plane[0] = plane[1] = AlignedBuffer{};
  return true;
}

int32_t TOVRA_Field_Shift::DescribeOutput() {
  const FrameBitmap& source = *activation->source;
  if (HostApiVersion() >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  return AltFormats;
}

void TOVRA_Field_Shift::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BottomUp);
  videoMode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;
  const int32_t width = layout.source.width[0], height = layout.source.height[0];

  if (videoMode == ModeYUV420Planar && height % 4 != 0)
    ReportError(hostFunctions, "Vertical size must be multiple of 4 for 4:2:0 !");
  if (videoMode == ModeYUV410Planar && height % 8 != 0)
    ReportError(hostFunctions, "Vertical size must be multiple of 8 for 4:1:0 !");
  if (height % 2 != 0) ReportError(hostFunctions, "Vertical size must be multiple of 2 !");

  if (settings.fileMode) {
    ranges.count = 0;
    ReadRangeFile(ranges, settings.fileName, kLowestFileMode, kHighestFileMode, hostFunctions);
  }

  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  planeCount = handled && width > 0 && height > 0 ? PlaneCount(videoMode) : 0;
  for (auto& plane : copies) plane[0] = plane[1] = AlignedBuffer{};
  for (int plane = 0; plane < 3; ++plane) {
    shape[plane] =
        plane < planeCount ? PlaneGeometry(videoMode, plane, width, height) : PlaneShape{0, 0, 0};
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(shape[plane].rowBytes)} *
                           static_cast<uint32_t>(shape[plane].rows);
    if (plane >= planeCount) continue;
    if (bytes > SIZE_MAX / 4 || !Allocate(copies[plane][0], static_cast<size_t>(bytes)) ||
        !Allocate(copies[plane][1], static_cast<size_t>(bytes))) {
      FreeBuffers();
      ReportOutOfMemory(hostFunctions);
    }
  }
  clock.Restart();
  current = 1;
  previous = 0;
}

void TOVRA_Field_Shift::FreeBuffers() {
  for (auto& plane : copies) {
    Free(plane[0]);
    Free(plane[1]);
  }
}

void TOVRA_Field_Shift::End() { FreeBuffers(); }

uint8_t TOVRA_Field_Shift::ShiftFor(uint32_t frame) const {
  if (!settings.fileMode) return settings.shiftMode;
  const int range = LookupRange(ranges, frame);
  return range >= 0 ? ranges.mode[range] : static_cast<uint8_t>(NoShift);
}

void TOVRA_Field_Shift::Run() {
  const int32_t host = HostApiVersion();
  const FramePlanes source = BottomUpPlanesOf(*activation->source, host, videoMode);
  const FramePlanes destination = BottomUpPlanesOf(*activation->destination, host, videoMode);
  const FrameTick tick = clock.Tick(*activation->source);
  // A mode outside 1 to 4, which only a script can give, shifts nothing.
  const uint8_t mode = ShiftFor(static_cast<uint32_t>(tick.frame));
  const bool shifts = IsShift(mode);

  // The first frame after Start, or after a jump, has no previous frame: it is blended.
  if (!tick.follows) {
    Keep(source, 0);
    if (shifts) {
      BlendFirstFrame(destination);
    } else {
      CopyThrough(source, destination);
    }
    current = 1;
    previous = 0;
    return;
  }
  Keep(source, current);
  if (shifts) {
    Shift(mode, source, destination);
  } else {
    CopyThrough(source, destination);
  }
  const uint8_t held = current;
  current = previous;
  previous = held;
}

void TOVRA_Field_Shift::Keep(const FramePlanes& source, int copy) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(copies[plane][copy].data + bytes * static_cast<size_t>(row),
                  RowOf(source, plane, row), bytes);
  }
}

void TOVRA_Field_Shift::CopyThrough(const FramePlanes& source, const FramePlanes& destination) {
  if (source.data[0] == destination.data[0]) return;
  for (int plane = 0; plane < planeCount; ++plane)
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(RowOf(destination, plane, row), RowOf(source, plane, row),
                  static_cast<size_t>(shape[plane].rowBytes));
}

// The three-tap blend of the kept first frame, its first and last rows as they are.
void TOVRA_Field_Shift::BlendFirstFrame(const FramePlanes& destination) {
  // Always the plain routine, whatever the processor offers.
  DeinterlaceKernels plain{};
  InitDeinterlaceKernels(plain, CpuFeatures{});
  const bool rgb32 = videoMode == ModeLegacyRgb32 || videoMode == ModeXRGB8888;
  const TrilinearRowFn filter = rgb32 ? plain.trilinearKeepX : plain.trilinear;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    const int32_t rows = shape[plane].rows;
    const uint8_t* kept = copies[plane][0].data;
    const auto keptRow = [&](int32_t row) { return kept + bytes * static_cast<size_t>(row); };
    for (int32_t row = 0; row < rows; ++row) {
      if (row == 0 || row + 1 == rows) {
        std::memcpy(RowOf(destination, plane, row), keptRow(row), bytes);
      } else {
        filter(RowOf(destination, plane, row), keptRow(row - 1), keptRow(row), keptRow(row + 1),
               bytes);
      }
    }
  }
}

void TOVRA_Field_Shift::Shift(uint8_t mode, const FramePlanes& source,
                              const FramePlanes& destination) {
  const bool inPlace = source.data[0] == destination.data[0];
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    const int32_t rows = shape[plane].rows;
    const int32_t pairedRows = rows & ~1;
    for (int32_t row = 0; row < rows; ++row) {
      const RowSource from = row < pairedRows ? SourceOf(mode, row) : RowSource{false, 0};
      // The current frame's own row is already in place.
      if (!from.fromPrevious && from.rowOffset == 0 && inPlace) continue;
      const AlignedBuffer& copy = copies[plane][from.fromPrevious ? previous : current];
      std::memcpy(RowOf(destination, plane, row),
                  copy.data + bytes * static_cast<size_t>(row + from.rowOffset), bytes);
    }
  }
}

void TOVRA_Field_Shift::DescribeSettings(char* buffer, int maxLength) {
  if (settings.fileMode) {
    FormatSettings(buffer, maxLength, " File mode : %s", settings.fileName);
  } else {
    FormatSettings(buffer, maxLength, " Mode : %d", settings.shiftMode);
  }
}

void TOVRA_Field_Shift::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, \"%s\")", settings.shiftMode,
                 settings.fileMode ? 1 : 0, EscapePath(settings.fileName).text);
}

void TOVRA_Field_Shift::Config(const ScriptValue* arguments, int count) {
  settings.shiftMode = ScriptLow8(arguments, count, 0);
  settings.fileMode = ScriptFlag(arguments, count, 1);
  ScriptPath(arguments, count, 2, settings.fileName);
}
