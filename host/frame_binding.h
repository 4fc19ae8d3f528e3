// Filling the host's frame records (FrameBitmap, and from host 12 its Pixmap and PixmapLayout)
// for one side of an activation: first as a description without buffers (DescribeOutput,
// Start), then with the buffers of each frame (Run).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/frame_buffer.h"
#include "platform/frame_records.h"

namespace tovra {

// What a stream of frames looks like before any buffer exists.
struct StreamFormat {
  int32_t format = XRGB8888;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t frameRateNumerator = 30000;
  uint32_t frameRateDenominator = 1001;
  int64_t frameCount = 0;
  uint32_t offset = 0;  // the FrameBitmap offset field, passed through by DescribeOutput
};

// Pitches (signed, per plane; 0 for planes the format lacks) of frames laid out with `spacing`.
struct PlanePitches {
  ptrdiff_t pitch[3] = {0, 0, 0};
};
PlanePitches PitchesFor(int32_t format, int32_t width, int32_t height, const FrameSpacing& spacing);
PlanePitches PitchesOf(const Frame& frame);

// The three records of one side. The bitmap points at the pixmap and layout of the same object,
// so the object stays where it was built.
struct BitmapRecords {
  BitmapRecords() = default;
  BitmapRecords(const BitmapRecords&) = delete;
  BitmapRecords& operator=(const BitmapRecords&) = delete;

  FrameBitmap bitmap{};
  Pixmap pixmap{};
  PixmapLayout layout{};
};

// Describes frames of `stream` with `pitches` and no buffers. Below host 12 only the legacy
// fields are set (a bottom-up 32-bit bitmap; rate, count, layout and pixmap stay 0 / null, as an
// old host's record ends before them); from 12 the layout and pixmap too, with the frame rate and
// count. Layout data offsets are those of planes packed one after another.
void DescribeFrames(BitmapRecords& records, const StreamFormat& stream, const PlanePitches& pitches,
                    int32_t hostVersion);

// Where a frame stands in its stream, as the bitmap carries it from host 12: its number, its
// start and end times (100 ns units, from the stream's rate) and the host's cookie.
struct FrameStamp {
  int64_t number = 0;
  int64_t start = 0;
  int64_t end = 0;
  int64_t cookie = 0;
};
FrameStamp StampOf(int64_t number, const StreamFormat& stream);

// Points the records at the planes of `frame` (legacy data at its bottom row, pitch upward;
// pixmap planes at their top rows), keeping rate, count, offset and layout as described; from
// host 12 the bitmap carries `stamp`.
void BindFrame(BitmapRecords& records, Frame& frame, int32_t hostVersion,
               const FrameStamp& stamp = {});

// Takes the frame away from the records: no buffers, sizes or pitches in the bitmap and pixmap,
// the layout, rate and count as described (a host from 16 on starts filters this way).
void UnbindFrame(BitmapRecords& records);

// Reads back what a filter wrote into a description: size, format, rate, count, offset. Below
// host 12 the format reads as XRGB8888 and rate and count as 0.
StreamFormat StreamOf(const BitmapRecords& records, int32_t hostVersion);

}  // namespace tovra
