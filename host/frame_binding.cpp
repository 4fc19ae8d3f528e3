/*
 * Translates between a stream description or a Frame and the three records a filter reads and
 * writes. DescribeFrames resets the records and fills them without buffers, BindFrame points them
 * at one frame's memory, UnbindFrame takes that memory away again, and StreamOf reads a
 * description back. The host version decides how far describing, binding and reading go: below
 * kPixmapHostVersion they stop at the legacy bitmap fields. BindFrame relies on an earlier
 * DescribeFrames for rate, count, offset, layout and the bitmap's links to the other records.
 */
#include "host/frame_binding.h"

#include <cstdlib>

namespace tovra {
namespace {

constexpr int32_t kPixmapHostVersion = 12;

int32_t LegacyDepth(int32_t format) { return format == XRGB8888 ? 32 : 0; }

}  // namespace

PlanePitches PitchesFor(int32_t format, int32_t width, int32_t height,
                        const FrameSpacing& spacing) {
  PlanePitches pitches;
  for (int p = 0; p < FormatPlaneCount(format); ++p)
    pitches.pitch[p] = PlanePitch(FormatPlaneSize(format, p, width, height).rowBytes, spacing);
  return pitches;
}

PlanePitches PitchesOf(const Frame& frame) {
  PlanePitches pitches;
  for (int p = 0; p < frame.planeCount(); ++p) pitches.pitch[p] = frame.pitch(p);
  return pitches;
}

void DescribeFrames(BitmapRecords& records, const StreamFormat& stream, const PlanePitches& pitches,
                    int32_t hostVersion) {
  // Start from empty records, so nothing of an earlier description survives the early return below
  // host 12.
  records.bitmap = FrameBitmap{};
  records.pixmap = Pixmap{};
  records.layout = PixmapLayout{};

  FrameBitmap& bitmap = records.bitmap;
  const PlaneSize plane0 = FormatPlaneSize(stream.format, 0, stream.width, stream.height);
  // The legacy bitmap runs upward from the bottom row: its pitch is the negated downward one.
  const auto legacyPitch = static_cast<int32_t>(-pitches.pitch[0]);
  bitmap.depth = LegacyDepth(stream.format);
  bitmap.w = stream.width;
  bitmap.h = stream.height;
  bitmap.pitch = legacyPitch;
  // Modulo is the step from the end of one row to the start of the next. With 16 row bytes and a
  // downward pitch of 16, the legacy pitch is -16 and the modulo -32.
  bitmap.modulo = legacyPitch - plane0.rowBytes;
  bitmap.size = static_cast<int32_t>(std::abs(pitches.pitch[0]) * stream.height);
  bitmap.offset = stream.offset;
  if (hostVersion < kPixmapHostVersion) return;

  bitmap.frameRateNumerator = stream.frameRateNumerator;
  bitmap.frameRateDenominator = stream.frameRateDenominator;
  bitmap.frameCount = stream.frameCount;
  bitmap.layout = &records.layout;
  bitmap.pixmap = &records.pixmap;

  PixmapLayout& layout = records.layout;
  layout.w = stream.width;
  layout.h = stream.height;
  layout.format = stream.format;
  // Planes packed one after another in one buffer; each data offset names its top row.
  ptrdiff_t* const offsets[3] = {&layout.data, &layout.data2, &layout.data3};
  ptrdiff_t* const layoutPitches[3] = {&layout.pitch, &layout.pitch2, &layout.pitch3};
  ptrdiff_t start = 0;
  for (int p = 0; p < FormatPlaneCount(stream.format); ++p) {
    const PlaneSize size = FormatPlaneSize(stream.format, p, stream.width, stream.height);
    const ptrdiff_t step = std::abs(pitches.pitch[p]);
    // The last row in memory counts without padding: step 48, 40 row bytes and 3 rows give 48 * 2
    // + 40 = 136. A bottom-up plane of that shape starting at 0 gets data offset 96, its top row,
    // and the next plane starts at 136.
    const ptrdiff_t span = size.rows == 0 ? 0 : step * (size.rows - 1) + size.rowBytes;
    *offsets[p] = pitches.pitch[p] >= 0 || size.rows == 0 ? start : start + step * (size.rows - 1);
    *layoutPitches[p] = pitches.pitch[p];
    start += span;
  }

  Pixmap& pixmap = records.pixmap;
  pixmap.w = stream.width;
  pixmap.h = stream.height;
  pixmap.format = stream.format;
  pixmap.pitch = pitches.pitch[0];
  pixmap.pitch2 = pitches.pitch[1];
  pixmap.pitch3 = pitches.pitch[2];
}

FrameStamp StampOf(int64_t number, const StreamFormat& stream) {
  FrameStamp stamp;
  stamp.number = number;
  // StreamOf yields a zero rate below host 12; returning here avoids dividing by it and leaves
  // both times 0.
  if (stream.frameRateNumerator == 0) return stamp;
  // 100 ns ticks per frame as a fraction; numbers are far below where this could overflow.
  const long double ticks = 10000000.0L * stream.frameRateDenominator / stream.frameRateNumerator;
  stamp.start = static_cast<int64_t>(ticks * static_cast<long double>(number));
  // The end uses the same formula as the next frame's start, so neighbours meet without gaps. At
  // 30000/1001 a frame lasts 333666.67 ticks: frame 1 runs from 333666 to 667333, where frame 2
  // starts.
  stamp.end = static_cast<int64_t>(ticks * static_cast<long double>(number + 1));
  return stamp;
}

void UnbindFrame(BitmapRecords& records) {
  FrameBitmap& bitmap = records.bitmap;
  bitmap.data = nullptr;
  bitmap.w = 0;
  bitmap.h = 0;
  bitmap.pitch = 0;
  bitmap.modulo = 0;
  bitmap.size = 0;
  // Reset in place, so bitmap.pixmap keeps pointing at this record and BindFrame can fill it
  // again.
  records.pixmap = Pixmap{};
}

void BindFrame(BitmapRecords& records, Frame& frame, int32_t hostVersion, const FrameStamp& stamp) {
  FrameBitmap& bitmap = records.bitmap;
  // Row() throws for every row of a frame without rows, so an empty frame uses the plane pointer
  // instead.
  uint8_t* bottom = frame.height() > 0 ? frame.Row(0, frame.height() - 1) : frame.plane(0);
  bitmap.data = reinterpret_cast<uint32_t*>(bottom);
  bitmap.w = frame.width();
  bitmap.h = frame.height();
  bitmap.pitch = static_cast<int32_t>(-frame.pitch(0));
  bitmap.modulo = bitmap.pitch - frame.planeSize(0).rowBytes;
  bitmap.size = static_cast<int32_t>(std::abs(frame.pitch(0)) * frame.height());
  if (hostVersion < kPixmapHostVersion) return;

  bitmap.frameNumber = stamp.number;
  bitmap.frameStart = stamp.start;
  bitmap.frameEnd = stamp.end;
  bitmap.cookie = stamp.cookie;
  Pixmap& pixmap = records.pixmap;
  pixmap.w = frame.width();
  pixmap.h = frame.height();
  pixmap.format = frame.format();
  pixmap.data = frame.plane(0);
  pixmap.pitch = frame.pitch(0);
  // Single-plane frames leave the second and third plane fields as they were.
  if (frame.planeCount() == 3) {
    pixmap.data2 = frame.plane(1);
    pixmap.pitch2 = frame.pitch(1);
    pixmap.data3 = frame.plane(2);
    pixmap.pitch3 = frame.pitch(2);
  }
}

StreamFormat StreamOf(const BitmapRecords& records, int32_t hostVersion) {
  const FrameBitmap& bitmap = records.bitmap;
  StreamFormat stream;
  stream.offset = bitmap.offset;
  // The layout was never filled for such a host, so the size has to come from the bitmap.
  if (hostVersion < kPixmapHostVersion) {
    stream.format = XRGB8888;
    stream.width = bitmap.w;
    stream.height = bitmap.h;
    stream.frameRateNumerator = 0;
    stream.frameRateDenominator = 0;
    stream.frameCount = 0;
    return stream;
  }
  stream.format = records.layout.format;
  stream.width = records.layout.w;
  stream.height = records.layout.h;
  stream.frameRateNumerator = bitmap.frameRateNumerator;
  stream.frameRateDenominator = bitmap.frameRateDenominator;
  stream.frameCount = bitmap.frameCount;
  return stream;
}

}  // namespace tovra
