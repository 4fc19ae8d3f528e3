// A frame as up to three channel planes of one byte per sample: 32-bit RGB as R, G and B,
// packed 4:2:2 as Y, U and V, planar formats and Y8 as their own planes.
#pragma once

#include <cstdint>

#include "frame/frame_layout.h"

// Width and height of channel `channel` of a w x h frame; 0 x 0 for a channel the format
// does not have.
struct ChannelSize {
  int32_t width;
  int32_t height;
};
ChannelSize ChannelGeometry(VideoMode mode, int channel, int32_t w, int32_t h);
int ChannelCount(VideoMode mode);  // 1 for Y8, else 3
// Planar formats and Y8 are filtered straight from the frame's planes.
bool SplitNeeded(VideoMode mode);

// Channel planes stored without padding (pitch = width).
struct ChannelSet {
  uint8_t* plane[3];
  int32_t width[3];
};

// Splits the packed or RGB frame into the channel planes.
void SplitChannels(VideoMode mode, const FramePlanes& frame, int32_t w, int32_t h,
                   const ChannelSet& channels);
// Writes the channel planes into the frame in its own layout (32-bit RGB gets 0 in its fourth
// byte). With `fieldsOnly`, a last row that belongs to neither field (odd heights) is skipped.
void MergeChannels(VideoMode mode, const ChannelSet& channels, const FramePlanes& frame, int32_t w,
                   int32_t h, bool fieldsOnly);
