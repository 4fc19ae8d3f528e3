/*
 * Deinterlaces with one frame of delay, keeping the last two source frames in a pair of buffers.
 * Run stores each incoming frame and writes the one before it, either copied or, when the offset
 * and period select it, blended or rebuilt with the help of the frames on both sides. Start must
 * have sized the buffers and chosen the row routines. From then on bufferIndex names the buffer
 * with the newest stored frame and runsSinceRestart tells how much history there is; a jump in the
 * frame sequence sets that count back to 0.
 */
#include "filters/deinterlace/deinterlace_ii.h"

#include <cstring>

#include "frame/cpu_features.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

// All three formats are packed into a single plane, which is why the rest of the class handles
// plane 0 only.
bool AcceptedFormat(int32_t format) {
  return format == XRGB8888 || format == UYVY || format == YUYV;
}

inline uint8_t* RowOf(uint8_t* base, ptrdiff_t pitch, int32_t row) { return base + pitch * row; }
inline const uint8_t* RowOf(const uint8_t* base, ptrdiff_t pitch, int32_t row) {
  return base + pitch * row;
}

}  // namespace

bool TOVRA_DeinterlaceII::Init() {
  frames[0] = frames[1] = AlignedBuffer{};
  return true;
}

int32_t TOVRA_DeinterlaceII::DescribeOutput() {
  const FrameBitmap& source = *activation->source;
  if (HostApiVersion() >= 12 && !AcceptedFormat(source.layout->format)) return NotSupported;
  activation->destination->offset = source.offset;
  // The output is the previous frame while the source holds the next one, still read during and
  // after the writing, so the two cannot share a buffer.
  return AltFormats | SeparateBuffers | LagFlags(1);
}

// The pointers held now may be a copied instance's; they are replaced, never freed, here.
void TOVRA_DeinterlaceII::Start() {
  const int32_t host = HostApiVersion();
  layout = FillFrameLayout(*activation, host, RowWalk::BufferOrder);
  const VideoMode mode = host >= 12 ? static_cast<VideoMode>(layout.sourceMode) : ModeLegacyRgb32;
  // A format the filter refused never runs; should a host start it anyway, nothing is touched.
  const bool handled = host < 12 || AcceptedFormat(activation->source->pixmap->format);
  const int32_t width = layout.source.width[0], height = layout.source.height[0];
  const PlaneShape shape = PlaneGeometry(mode, 0, width > 0 ? width : 0, height > 0 ? height : 0);
  // Zero rows and bytes turn the copy and blend loops into no-ops for a refused format, and
  // Treated answers false.
  rowBytes = handled ? shape.rowBytes : 0;
  rows = handled ? shape.rows : 0;

  DeinterlaceIIKernels kernels{};
  InitDeinterlaceIIKernels(kernels, ReadCpuFeatures(hostFunctions));
  const bool rgb32 = mode == ModeLegacyRgb32 || mode == ModeXRGB8888;
  blend = rgb32 ? kernels.blendKeepX : kernels.blend;
  rebuild = rgb32 ? kernels.rebuildKeepX : kernels.rebuild;

  frames[0] = frames[1] = AlignedBuffer{};
  // The product is formed in 64 bits so that the limit below sees the true size; the limit also
  // leaves room for the 16 extra bytes. A 720x480 YUYV frame needs 1440 * 480 = 691,200 bytes,
  // plus 16.
  const uint64_t bytes = uint64_t{static_cast<uint32_t>(rowBytes)} * static_cast<uint32_t>(rows);
  if (bytes > SIZE_MAX / 4 || !Allocate(frames[0], static_cast<size_t>(bytes) + 16) ||
      !Allocate(frames[1], static_cast<size_t>(bytes) + 16)) {
    FreeBuffers();
    ReportOutOfMemory(hostFunctions);
  }
  bufferIndex = 1;
  runsSinceRestart = 0;
  clock.Restart();
}

void TOVRA_DeinterlaceII::FreeBuffers() {
  Free(frames[0]);
  Free(frames[1]);
}

void TOVRA_DeinterlaceII::End() { FreeBuffers(); }

// A period of 0, which only a script can give, treats every frame from the offset.
bool TOVRA_DeinterlaceII::Treated(uint32_t frame) const {
  const uint32_t period = settings.period == 0 ? 1 : settings.period;
  // The offset comparison guards the unsigned subtraction. With offset 3 and period 2, frames 3, 5
  // and 7 are treated; frame 1 would otherwise wrap to 4294967294, an even number, and be treated
  // too.
  return rows >= 2 && frame >= settings.offset && (frame - settings.offset) % period == 0;
}

uint8_t* TOVRA_DeinterlaceII::Kept(int buffer, int32_t row) const {
  return frames[buffer].data + static_cast<size_t>(rowBytes) * static_cast<size_t>(row);
}

// The call with frame i writes frame i - 1: the first call after Start (or after a jump, when
// the history starts again) only keeps its frame.
void TOVRA_DeinterlaceII::Run() {
  const int32_t host = HostApiVersion();
  const FramePlanes source = PlanesOf(*activation->source, host);
  const FramePlanes destination = PlanesOf(*activation->destination, host);
  const FrameTick tick = clock.Tick(*activation->source);
  if (!tick.follows) runsSinceRestart = 0;
  // The number tested is that of the incoming frame, although the picture written is the one
  // before it.
  const bool treated = Treated(static_cast<uint32_t>(tick.frame));

  if (runsSinceRestart == 0) {
    Keep(0, source.data[0], source.pitch[0]);
    bufferIndex = 1;
  } else if (runsSinceRestart == 1) {
    // Only one earlier frame exists at this point, so there is no frame before it to rebuild from
    // and a treated frame is blended within itself.
    Keep(1, source.data[0], source.pitch[0]);
    if (treated) {
      BlendOut(0, destination.data[0], destination.pitch[0]);
    } else {
      CopyOut(0, destination.data[0], destination.pitch[0]);
    }
  } else {
    if (treated) {
      RebuildOut(bufferIndex, source.data[0], source.pitch[0], destination.data[0],
                 destination.pitch[0]);
    } else {
      CopyOut(bufferIndex, destination.data[0], destination.pitch[0]);
    }
    // The switch comes after the output because the other buffer holds the frame before the
    // current one, which RebuildOut reads. With 10 in buffer 0 and 11 in buffer 1, the call for 12
    // writes 11 and only then replaces 10.
    bufferIndex ^= 1;
    Keep(bufferIndex, source.data[0], source.pitch[0]);
  }
  // The count stops at 2, the steady state, so it cannot overflow on a long run.
  if (runsSinceRestart < 2) ++runsSinceRestart;
}

void TOVRA_DeinterlaceII::Keep(int buffer, const uint8_t* source, ptrdiff_t pitch) {
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(Kept(buffer, y), RowOf(source, pitch, y), static_cast<size_t>(rowBytes));
}

void TOVRA_DeinterlaceII::CopyOut(int buffer, uint8_t* out, ptrdiff_t pitch) {
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(RowOf(out, pitch, y), Kept(buffer, y), static_cast<size_t>(rowBytes));
}

void TOVRA_DeinterlaceII::BlendOut(int buffer, uint8_t* out, ptrdiff_t pitch) {
  // Each row is blended with the one below it; the last row has none and is copied afterwards.
  for (int32_t y = 0; y + 1 < rows; ++y)
    blend(RowOf(out, pitch, y), Kept(buffer, y), Kept(buffer, y + 1), rowBytes);
  if (rows > 0)
    std::memcpy(RowOf(out, pitch, rows - 1), Kept(buffer, rows - 1), static_cast<size_t>(rowBytes));
}

// M = the frame being output, P = the one before it (the other buffer), Q = the source.
void TOVRA_DeinterlaceII::RebuildOut(int current, const uint8_t* next, ptrdiff_t nextPitch,
                                     uint8_t* out, ptrdiff_t pitch) {
  const auto bytes = static_cast<size_t>(rowBytes);
  // Two rows have no third to blend with: the frame is copied.
  if (rows < 3) {
    CopyOut(current, out, pitch);
    return;
  }
  const int previous = current ^ 1;
  const auto m = [&](int32_t y) { return Kept(current, y); };
  blend(RowOf(out, pitch, 0), m(0), m(1), rowBytes);
  blend(RowOf(out, pitch, 1), m(1), m(2), rowBytes);
  // A rebuilt row reaches two rows up and down in the neighbouring frames, which sets both loop
  // ends. With 8 rows, 2 and 4 are rebuilt, 3 and 5 copied, 0, 1 and 6 blended, and 7 copied.
  for (int32_t r = 2; r <= rows - 4; r += 2) {
    const RebuildRows around{m(r - 1),
                             m(r + 1),
                             Kept(previous, r - 2),
                             Kept(previous, r),
                             Kept(previous, r + 2),
                             RowOf(next, nextPitch, r - 2),
                             RowOf(next, nextPitch, r),
                             RowOf(next, nextPitch, r + 2)};
    rebuild(RowOf(out, pitch, r), around, rowBytes);
  }
  for (int32_t r = 3; r <= rows - 3; r += 2) std::memcpy(RowOf(out, pitch, r), m(r), bytes);
  // With an odd height the row loops stop one short of row R-3: it keeps the frame's row.
  if (rows % 2 != 0 && rows - 3 >= 2) std::memcpy(RowOf(out, pitch, rows - 3), m(rows - 3), bytes);
  blend(RowOf(out, pitch, rows - 2), m(rows - 2), m(rows - 1), rowBytes);
  std::memcpy(RowOf(out, pitch, rows - 1), m(rows - 1), bytes);
}

void TOVRA_DeinterlaceII::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Sharp : %s Offset : %d 1/N : %d",
                 settings.sharpen ? "On" : "Off", static_cast<int>(settings.offset),
                 settings.period);
}

void TOVRA_DeinterlaceII::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d, %d)", settings.sharpen ? 1 : 0,
                 static_cast<int>(settings.offset), settings.period);
}

void TOVRA_DeinterlaceII::Config(const ScriptValue* arguments, int count) {
  settings.sharpen = ScriptFlag(arguments, count, 0);
  // A negative offset becomes a large unsigned number, so -1 means frame 4294967295 and leaves the
  // earlier ones untreated. WriteScriptLine casts it back and prints -1.
  settings.offset = static_cast<uint32_t>(ScriptInt(arguments, count, 1));
  settings.period = ScriptLow8(arguments, count, 2);
}
