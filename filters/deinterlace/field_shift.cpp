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

// Row k of a kept field.
inline uint8_t* FieldRow(const AlignedBuffer& field, size_t bytes, int32_t k) {
  return field.data + bytes * static_cast<size_t>(k);
}

// Per shift mode, as a row parity within each pair of rows (0 the bottom field, 1 the top
// field): the previous frame's field it takes, and the output position that field goes to. The
// other output row of the pair keeps the current frame's row at its own position.
int TakenParity(uint8_t mode) {
  return mode == TOVRA_Field_Shift::TopTop || mode == TOVRA_Field_Shift::TopBottom ? 1 : 0;
}
int PlacedParity(uint8_t mode) {
  return mode == TOVRA_Field_Shift::TopTop || mode == TOVRA_Field_Shift::BottomTop ? 1 : 0;
}

bool IsShift(uint8_t mode) {
  return mode >= TOVRA_Field_Shift::TopTop && mode <= TOVRA_Field_Shift::TopBottom;
}

}  // namespace

bool TOVRA_Field_Shift::Init() {
  for (PlaneBuffers& plane : buffers) plane = PlaneBuffers{};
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
  for (PlaneBuffers& plane : buffers) plane = PlaneBuffers{};
  for (int plane = 0; plane < 3; ++plane) {
    shape[plane] =
        plane < planeCount ? PlaneGeometry(videoMode, plane, width, height) : PlaneShape{0, 0, 0};
    if (plane >= planeCount) continue;
    const auto rowBytes = static_cast<uint32_t>(shape[plane].rowBytes);
    const uint64_t fieldBytes =
        uint64_t{rowBytes} * ((static_cast<uint32_t>(shape[plane].rows) + 1) / 2);
    PlaneBuffers& held = buffers[plane];
    if (fieldBytes > SIZE_MAX / 4 || !Allocate(held.fields[0], static_cast<size_t>(fieldBytes)) ||
        !Allocate(held.fields[1], static_cast<size_t>(fieldBytes)) ||
        !Allocate(held.rows[0], rowBytes) || !Allocate(held.rows[1], rowBytes)) {
      FreeBuffers();
      ReportOutOfMemory(hostFunctions);
    }
  }
  clock.Restart();
  keptParity = -1;
  keptField = 0;
}

void TOVRA_Field_Shift::FreeBuffers() {
  for (PlaneBuffers& plane : buffers) {
    Free(plane.fields[0]);
    Free(plane.fields[1]);
    Free(plane.rows[0]);
    Free(plane.rows[1]);
  }
}

void TOVRA_Field_Shift::End() { FreeBuffers(); }

uint8_t TOVRA_Field_Shift::ShiftFor(int64_t frame) const {
  if (!settings.fileMode) return settings.shiftMode;
  const int range =
      frame >= 0 && frame <= UINT32_MAX ? LookupRange(ranges, static_cast<uint32_t>(frame)) : -1;
  return range >= 0 ? ranges.mode[range] : static_cast<uint8_t>(NoShift);
}

void TOVRA_Field_Shift::Run() {
  const int32_t host = HostApiVersion();
  const FramePlanes source = BottomUpPlanesOf(*activation->source, host, videoMode);
  const FramePlanes destination = BottomUpPlanesOf(*activation->destination, host, videoMode);
  const FrameTick tick = clock.Tick(*activation->source);
  // A mode outside 1 to 4, which only a script can give, shifts nothing.
  const uint8_t mode = ShiftFor(tick.frame);
  const bool shifts = IsShift(mode);
  // The field the next frame will take from this one; a frame reached by a jump takes none.
  const uint8_t nextMode = ShiftFor(tick.frame + 1);
  const int nextParity = IsShift(nextMode) ? TakenParity(nextMode) : -1;

  // The first frame after Start, or after a jump, has no previous frame: it is blended.
  if (!tick.follows || (shifts && keptParity != TakenParity(mode))) {
    Keep(source, nextParity);
    if (shifts) {
      BlendFirstFrame(source, destination);
    } else {
      CopyThrough(source, destination);
    }
  } else if (shifts) {
    Shift(mode, nextParity, source, destination);
  } else {
    Keep(source, nextParity);
    CopyThrough(source, destination);
  }
  keptParity = static_cast<int8_t>(nextParity);
}

void TOVRA_Field_Shift::Keep(const FramePlanes& source, int parity) {
  if (parity < 0) return;
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    for (int32_t k = 0; 2 * k + 1 < shape[plane].rows; ++k)
      std::memcpy(FieldRow(buffers[plane].fields[keptField], bytes, k),
                  RowOf(source, plane, 2 * k + parity), bytes);
  }
}

void TOVRA_Field_Shift::CopyThrough(const FramePlanes& source, const FramePlanes& destination) {
  if (source.data[0] == destination.data[0]) return;
  for (int plane = 0; plane < planeCount; ++plane)
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(RowOf(destination, plane, row), RowOf(source, plane, row),
                  static_cast<size_t>(shape[plane].rowBytes));
}

// The three-tap blend of the first frame, its first and last rows as they are. In place, each
// row is kept in one of the two row buffers before it is overwritten, so that the next row
// still reads the original row below it.
void TOVRA_Field_Shift::BlendFirstFrame(const FramePlanes& source, const FramePlanes& destination) {
  // Always the plain routine, whatever the processor offers.
  DeinterlaceKernels plain{};
  InitDeinterlaceKernels(plain, CpuFeatures{});
  const bool rgb32 = videoMode == ModeLegacyRgb32 || videoMode == ModeXRGB8888;
  const TrilinearRowFn filter = rgb32 ? plain.trilinearKeepX : plain.trilinear;
  const bool inPlace = source.data[0] == destination.data[0];
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    const int32_t rows = shape[plane].rows;
    uint8_t* kept[2] = {buffers[plane].rows[0].data, buffers[plane].rows[1].data};
    if (!inPlace) {
      std::memcpy(RowOf(destination, plane, 0), RowOf(source, plane, 0), bytes);
      if (rows > 1)
        std::memcpy(RowOf(destination, plane, rows - 1), RowOf(source, plane, rows - 1), bytes);
    }
    if (rows < 3) continue;
    std::memcpy(kept[0], RowOf(source, plane, 0), bytes);
    for (int32_t row = 1; row + 1 < rows; ++row) {
      const uint8_t* middle = RowOf(source, plane, row);
      if (inPlace) {
        std::memcpy(kept[row & 1], middle, bytes);
        middle = kept[row & 1];
      }
      const uint8_t* below = inPlace ? kept[(row - 1) & 1] : RowOf(source, plane, row - 1);
      filter(RowOf(destination, plane, row), below, middle, RowOf(source, plane, row + 1), bytes);
    }
  }
}

// The previous frame's field goes to its place in one pass, which also keeps the field of this
// frame that the next one takes, in the other field buffer: a row is kept before the previous
// frame's row is written over it.
void TOVRA_Field_Shift::Shift(uint8_t mode, int nextParity, const FramePlanes& source,
                              const FramePlanes& destination) {
  const bool inPlace = source.data[0] == destination.data[0];
  const int placed = PlacedParity(mode);
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    const int32_t rows = shape[plane].rows;
    const AlignedBuffer& taken = buffers[plane].fields[keptField];
    const AlignedBuffer& left = buffers[plane].fields[keptField ^ 1];
    for (int32_t k = 0; 2 * k + 1 < rows; ++k) {
      const int32_t own = 2 * k + 1 - placed;  // keeps the current frame's row
      if (!inPlace) std::memcpy(RowOf(destination, plane, own), RowOf(source, plane, own), bytes);
      if (nextParity >= 0)
        std::memcpy(FieldRow(left, bytes, k), RowOf(source, plane, 2 * k + nextParity), bytes);
      std::memcpy(RowOf(destination, plane, 2 * k + placed), FieldRow(taken, bytes, k), bytes);
    }
    if (!inPlace && (rows & 1) != 0)
      std::memcpy(RowOf(destination, plane, rows - 1), RowOf(source, plane, rows - 1), bytes);
  }
  if (nextParity >= 0) keptField ^= 1;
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
