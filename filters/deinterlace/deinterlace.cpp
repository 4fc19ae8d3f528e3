/*
 * Applies one deinterlacing method to the planes of each frame, mostly in place on the
 * destination. Start derives the plane shapes, row routines and buffers that Run relies on, so it
 * has to come first, and End frees what Start allocated. Run asks the clock whether the frame
 * follows the previous one, takes the mode from the settings or the range table, and passes it to
 * ApplyMode, which picks the per-plane loop. In file mode Run also stores its finished output when
 * a freeze begins at the next frame, and the freeze then shows that copy. A planeCount of 0
 * empties the plane loops, which is how a refused format stays untouched.
 */
#include "filters/deinterlace/deinterlace.h"

#include <cstdint>
#include <cstring>

#include "frame/host_report.h"
#include "frame/module_state.h"

namespace {

// Bounds for a mode in the range file, 0 to 4. Yadif's 5 and 6 stay outside because its history is
// allocated only when file mode is off.
constexpr uint32_t kLowestFileMode = TOVRA_Deinterlace::Freeze;
constexpr uint32_t kHighestFileMode = TOVRA_Deinterlace::InterpolateDiscardBottom;

// DescribeOutput and Start both ask this, so a format refused by the first also gets zero planes
// in the second.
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

// These two modes need neighbouring frames, so they alone bring the one-frame lag and the Yadif
// history.
bool IsYadif(uint8_t mode) {
  return mode == TOVRA_Deinterlace::YadifDiscardBottom ||
         mode == TOVRA_Deinterlace::YadifDiscardTop;
}

inline uint8_t* RowOf(const FramePlanes& planes, int plane, int32_t row) {
  return planes.data[plane] + planes.pitch[plane] * row;
}

// The 16-byte routine for aligned rows applies when every row of the plane starts on a 16-byte
// boundary, which the first row and the pitch tell.
AverageRowsFn AverageFor(const PlaneRoutines& routines, const FramePlanes& planes, int plane) {
  const auto start = reinterpret_cast<uintptr_t>(planes.data[plane]);
  const auto pitch = static_cast<uintptr_t>(planes.pitch[plane]);
  // One test covers both values, since a low bit set in either survives the OR. An aligned start
  // with a pitch of 720 passes; a pitch of 724 leaves 4 and selects the unaligned routine.
  return ((start | pitch) & 15) == 0 ? routines.averageAligned : routines.average;
}

}  // namespace

bool TOVRA_Deinterlace::Init() {
  for (PlaneBuffers& plane : buffers) plane = PlaneBuffers{};
  ClearYadifHistory(yadif);
  return true;
}

int32_t TOVRA_Deinterlace::DescribeOutput() {
  const int32_t host = HostApiVersion();
  const FrameBitmap& source = *activation->source;
  if (host >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  // File mode is tested before the configured mode, which does not run there. Its three-tap blend
  // works in place, so no separate buffers are requested.
  if (settings.fileMode) return AltFormats;
  if (IsYadif(settings.mode)) return AltFormats | LagFlags(1);
  int32_t flags = AltFormats;
  // The three-tap filter needs the original row above the one it writes. With a separate
  // destination it reads that from the source and does without the kept rows.
  if (settings.mode == BlendTrilinear) flags |= SeparateBuffers;
  // Only modes whose output depends on the current frame alone get this far; freezing and Yadif,
  // which carry state between frames, have returned above.
  if (host >= 14) flags |= PureTransform;
  return flags;
}

void TOVRA_Deinterlace::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  const int32_t width = layout.source.width[0];
  const int32_t height = layout.source.height[0];
  videoMode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;

  if (width <= 7 || height <= 7) ReportError(hostFunctions, "Size must be at least 8x8 !");
  // Chroma in 4:1:0 has a quarter of the rows, and two equal fields need an even number of them. A
  // height of 484 would give 121 chroma rows.
  if (videoMode == ModeYUV410Planar && height % 8 != 0)
    ReportError(hostFunctions, "Vertical size must be multiple of 8 for 4:1:0 !");
  // Chroma has half the rows here, so an even height is not enough: 478 would give 239 chroma
  // rows.
  if (videoMode == ModeYUV420Planar && height % 4 != 0)
    ReportError(hostFunctions, "Vertical size must be multiple of 4 for 4:2:0 !");
  if (height % 2 != 0) ReportError(hostFunctions, "Vertical size must be multiple of 2 !");

  const CpuFeatures cpu = ReadCpuFeatures(hostFunctions);
  // This table lives only during Start, as the chosen entries are copied into routines. The Yadif
  // kernels are a member because RunYadif gets a pointer to them on each frame.
  DeinterlaceKernels kernels;
  InitDeinterlaceKernels(kernels, cpu);
  InitYadifKernels(yadifKernels, cpu);
  if (settings.fileMode) {
    // Drops the ranges of an earlier Start before the file is read.
    ranges.count = 0;
    ReadRangeFile(ranges, settings.fileName, kLowestFileMode, kHighestFileMode, hostFunctions);
  }

  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  planeCount = handled ? PlaneCount(videoMode) : 0;
  const bool rgb32 = videoMode == ModeLegacyRgb32 || videoMode == ModeXRGB8888;
  for (int plane = 0; plane < 3; ++plane) {
    // Planes the format lacks get an empty shape, so nothing of an earlier, larger layout remains.
    shape[plane] =
        plane < planeCount ? PlaneGeometry(videoMode, plane, width, height) : PlaneShape{0, 0, 0};
    const PlaneTraits traits{rgb32, IsPlanarOrY8(videoMode),
                             static_cast<size_t>(shape[plane].rowBytes), layout.source.pitch[plane],
                             layout.destination.pitch[plane]};
    routines[plane] = PickPlaneRoutines(kernels, traits);
  }

  // A failure can come after some planes already have their buffers, so these are released before
  // the error is reported.
  if (!AllocateBuffers()) {
    FreeBuffers();
    ReportOutOfMemory(hostFunctions);
  }
  // Clock, frozen picture and Yadif ring start afresh together, so no picture of an earlier run
  // can reach the new output.
  clock.Restart();
  savedFrameHoldsPicture = false;
  ResetYadifRing(yadif);
}

// The pointers held now may be a copied instance's; they are replaced, never freed, here.
bool TOVRA_Deinterlace::AllocateBuffers() {
  for (PlaneBuffers& plane : buffers) plane = PlaneBuffers{};
  ClearYadifHistory(yadif);
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto rowBytes = static_cast<size_t>(shape[plane].rowBytes);
    // A plane too large for the address space is out of memory, never a wrapped size.
    const uint64_t planeBytes = uint64_t{rowBytes} * static_cast<uint64_t>(shape[plane].rows);
    PlaneBuffers& held = buffers[plane];
    // Both row buffers are allocated whatever the configured mode, since a range can call for the
    // in-place three-tap blend.
    if (!Allocate(held.rows[0], rowBytes) || !Allocate(held.rows[1], rowBytes)) return false;
    // Only file mode can freeze, so only it pays for a whole frame. Rows are packed without pitch
    // padding: 1920x1080 at 4 bytes per pixel takes 7680 * 1080 = 8,294,400 bytes.
    if (settings.fileMode &&
        (planeBytes > SIZE_MAX / 2 || !Allocate(held.saved, static_cast<size_t>(planeBytes))))
      return false;
  }
  if (!settings.fileMode && IsYadif(settings.mode) && planeCount > 0)
    return AllocateYadifHistory(yadif, layout);
  return true;
}

void TOVRA_Deinterlace::FreeBuffers() {
  for (PlaneBuffers& plane : buffers) {
    Free(plane.rows[0]);
    Free(plane.rows[1]);
    Free(plane.saved);
  }
  FreeYadifHistory(yadif);
  ClearYadifHistory(yadif);
}

void TOVRA_Deinterlace::End() { FreeBuffers(); }

void TOVRA_Deinterlace::Run() {
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes frame = PlanesOf(*activation->destination, host);
  const bool separate = source.data[0] != frame.data[0];
  // After a seek the output is what a run started at this frame gives: Yadif primes its history
  // again and no frozen picture is held yet.
  const FrameTick tick = clock.Tick(*activation->source);
  // A picture saved before the jump belongs to another stretch of frames, so a freeze entered by
  // seeking passes the frame through.
  if (!tick.follows) savedFrameHoldsPicture = false;

  if (!settings.fileMode) {
    ApplyMode(settings.mode, source, frame, false);
    return;
  }

  // The table is searched by a 32-bit number. Without the check, frame 4294967296 would wrap to 0
  // and match a range at the start; it gets -1, no range, instead.
  const int range = tick.frame >= 0 && tick.frame <= UINT32_MAX
                        ? LookupRange(ranges, static_cast<uint32_t>(tick.frame))
                        : -1;
  if (range >= 0) {
    ApplyMode(ranges.mode[range], source, frame, true);
  } else if (separate) {
    // A frame outside the ranges passes unchanged, which takes work only when the destination is a
    // different buffer.
    CopyPlanes(source, frame);
  }
  // This comes last so that the saved picture is the processed output. For a freeze starting at
  // frame 100, the output of frame 99 is stored here.
  if (SaveFlag(tick.frame)) SaveFrame(frame);
}

// Every method works on the destination frame in place; should the host hand over a separate
// destination for one of them, the source is copied there first. The three-tap blend outside
// file mode reads the source and writes the destination directly.
void TOVRA_Deinterlace::ApplyMode(uint8_t mode, const FramePlanes& source, const FramePlanes& frame,
                                  bool fileMode) {
  const bool separate = source.data[0] != frame.data[0];
  // File mode is kept out because its blend uses the separate trilinearInPlace routine.
  if (mode == BlendTrilinear && !fileMode && separate) {
    BlendTrilinearPlanes(source, frame);
    return;
  }
  if (separate) CopyPlanes(source, frame);
  switch (mode) {
    case Freeze:
      // Outside file mode there is nothing to show, and a freeze at the very first frame has
      // no earlier frame: the frame then passes unchanged.
      if (fileMode && savedFrameHoldsPicture) ShowSavedFrame(frame);
      break;
    case BlendBilinear:
      BlendBilinearPlanes(frame);
      break;
    case BlendTrilinear:
      // Outside file mode this is reached only when the host gives one buffer for both source and
      // destination.
      BlendTrilinearInPlace(frame, fileMode);
      break;
    case InterpolateDiscardTop:
      InterpolatePlanes(frame, true);
      break;
    case InterpolateDiscardBottom:
      InterpolatePlanes(frame, false);
      break;
    case YadifDiscardBottom:
    case YadifDiscardTop:
      // The conditions match those in AllocateBuffers, so Yadif runs only where a history was
      // requested.
      if (!fileMode && planeCount > 0) {
        const YadifOptions options{mode == YadifDiscardTop, settings.topFieldFirst, videoMode,
                                   &yadifKernels};
        // The last argument reports a jump. It reads the clock state that Run's Tick has just set,
        // so Tick must come before ApplyMode.
        RunYadif(yadif, options, frame, layout, !clock.follows());
      }
      break;
    default:
      break;  // unknown modes leave the frame as it is
  }
}

// Copies row by row because the two pitches may differ; padding bytes beyond rowBytes are not
// written.
void TOVRA_Deinterlace::CopyPlanes(const FramePlanes& source, const FramePlanes& destination) {
  for (int plane = 0; plane < planeCount; ++plane)
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(RowOf(destination, plane, row), RowOf(source, plane, row),
                  static_cast<size_t>(shape[plane].rowBytes));
}

void TOVRA_Deinterlace::BlendBilinearPlanes(const FramePlanes& frame) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const AverageRowsFn average = AverageFor(routines[plane], frame, plane);
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    // Going downwards matters: the row below is still original when it is read. Rows 10, 20, 40
    // become 15, 30, 40, whereas going upwards would turn the first into 20. The last row has no
    // partner and stays.
    for (int32_t row = 0; row + 1 < shape[plane].rows; ++row) {
      uint8_t* current = RowOf(frame, plane, row);
      average(current, current, RowOf(frame, plane, row + 1), bytes);
    }
  }
}

// Rebuilt rows are read from rows of the other parity, which are never written, so working in
// place is sound. With 8 rows, discarding the top field rebuilds 2, 4 and 6 and discarding the
// bottom rebuilds 1, 3 and 5; row 0 or row 7 keeps its old content for want of a second neighbour.
void TOVRA_Deinterlace::InterpolatePlanes(const FramePlanes& frame, bool discardTop) {
  const int32_t first = discardTop ? 2 : 1;  // the first rebuilt row
  for (int plane = 0; plane < planeCount; ++plane) {
    const AverageRowsFn average = AverageFor(routines[plane], frame, plane);
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    for (int32_t row = first; row + 1 < shape[plane].rows; row += 2)
      average(RowOf(frame, plane, row), RowOf(frame, plane, row - 1), RowOf(frame, plane, row + 1),
              bytes);
  }
}

void TOVRA_Deinterlace::BlendTrilinearPlanes(const FramePlanes& source,
                                             const FramePlanes& destination) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const TrilinearRowFn filter = routines[plane].trilinear;
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    const int32_t rows = shape[plane].rows;
    // An empty plane must be skipped before row 0 is copied.
    if (rows <= 0) continue;
    std::memcpy(RowOf(destination, plane, 0), RowOf(source, plane, 0), bytes);
    int32_t row = 1;
    // Two rows per pass share the loads of their two middle input rows.
    if (const TrilinearPairFn pair = routines[plane].trilinearPair; pair != nullptr)
      for (; row + 2 < rows; row += 2)
        pair(RowOf(destination, plane, row), RowOf(destination, plane, row + 1),
             RowOf(source, plane, row - 1), RowOf(source, plane, row),
             RowOf(source, plane, row + 1), RowOf(source, plane, row + 2), bytes);
    // Handles the row left over by the pairs, or all inner rows when there is no pair routine.
    // With 7 rows the pairs cover 1 to 4, row 5 is done here and row 6 is copied.
    for (; row + 1 < rows; ++row)
      filter(RowOf(destination, plane, row), RowOf(source, plane, row - 1),
             RowOf(source, plane, row), RowOf(source, plane, row + 1), bytes);
    if (rows > 1)
      std::memcpy(RowOf(destination, plane, rows - 1), RowOf(source, plane, rows - 1), bytes);
  }
}

// Each row is kept in one of the two row buffers before it is overwritten, so that the next row
// still reads the original row above it.
void TOVRA_Deinterlace::BlendTrilinearInPlace(const FramePlanes& frame, bool fileMode) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const TrilinearRowFn filter =
        fileMode ? routines[plane].trilinearInPlace : routines[plane].trilinear;
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    uint8_t* kept[2] = {buffers[plane].rows[0].data, buffers[plane].rows[1].data};
    // Fewer than three rows leave no inner row to filter, so the plane stays as it is.
    if (shape[plane].rows < 3) continue;
    std::memcpy(kept[0], RowOf(frame, plane, 0), bytes);
    for (int32_t row = 1; row + 1 < shape[plane].rows; ++row) {
      uint8_t* current = RowOf(frame, plane, row);
      // The low bit of the row number alternates the buffers: row 3 goes into kept[1] while
      // kept[0] still holds the original row 2. The copy has to precede the filter, which
      // overwrites current.
      std::memcpy(kept[row & 1], current, bytes);
      filter(current, kept[(row - 1) & 1], kept[row & 1], RowOf(frame, plane, row + 1), bytes);
    }
  }
}

// True when the next frame begins a freeze range: this frame's output is what it will show.
bool TOVRA_Deinterlace::SaveFlag(int64_t frame) const {
  const int64_t next = frame + 1;
  // Only the first frame of a freeze counts, so frames inside it do not save again. When two
  // freezes adjoin, the last frame of one is saved for the other.
  for (int i = 0; i < ranges.count; ++i)
    if (ranges.mode[i] == Freeze && ranges.first[i] == next) return true;
  return false;
}

// Needs the saved buffers, which exist only in file mode. Rows are stored back to back, and
// ShowSavedFrame must read them with the same stride.
void TOVRA_Deinterlace::SaveFrame(const FramePlanes& frame) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(buffers[plane].saved.data + bytes * static_cast<size_t>(row),
                  RowOf(frame, plane, row), bytes);
  }
  savedFrameHoldsPicture = true;
}

void TOVRA_Deinterlace::ShowSavedFrame(const FramePlanes& frame) {
  for (int plane = 0; plane < planeCount; ++plane) {
    const auto bytes = static_cast<size_t>(shape[plane].rowBytes);
    for (int32_t row = 0; row < shape[plane].rows; ++row)
      std::memcpy(RowOf(frame, plane, row),
                  buffers[plane].saved.data + bytes * static_cast<size_t>(row), bytes);
  }
}

void TOVRA_Deinterlace::DescribeSettings(char* buffer, int maxLength) {
  if (settings.fileMode) {
    FormatSettings(buffer, maxLength, " File mode : %s", settings.fileName);
  } else if (IsYadif(settings.mode)) {
    FormatSettings(buffer, maxLength, " Mode : %d (%s)", settings.mode,
                   settings.topFieldFirst ? "TFF" : "BFF");
  } else {
    FormatSettings(buffer, maxLength, " Mode : %d", settings.mode);
  }
}

void TOVRA_Deinterlace::WriteScriptLine(char* buffer, int maxLength) {
  // The escaped path is a temporary that lives until the end of this statement, so its text must
  // not be kept beyond the call.
  FormatSettings(buffer, maxLength, "Config(%d, %d, \"%s\")", settings.mode,
                 settings.fileMode ? 1 : 0, EscapePath(settings.fileName).text);
}

// Arguments come in the order WriteScriptLine prints them. A mode outside the enum is taken as
// given, and ApplyMode then leaves the frame unchanged.
void TOVRA_Deinterlace::Config(const ScriptValue* arguments, int count) {
  settings.mode = ScriptLow8(arguments, count, 0);
  settings.fileMode = ScriptFlag(arguments, count, 1);
  ScriptPath(arguments, count, 2, settings.fileName);
}
