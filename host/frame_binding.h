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

// Points the records at the planes of `frame` (legacy data at its bottom row, pitch upward;
// pixmap planes at their top rows), keeping rate, count, offset and layout as described.
void BindFrame(BitmapRecords& records, Frame& frame, int32_t hostVersion);

// Reads back what a filter wrote into a description: size, format, rate, count, offset. Below
// host 12 the format reads as XRGB8888 and rate and count as 0.
StreamFormat StreamOf(const BitmapRecords& records, int32_t hostVersion);

}  // namespace tovra
