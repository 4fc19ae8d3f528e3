// Reaching a frame of a file by its number: an index of the video packets' timestamps tells
// whether every frame's number follows from its timestamp, and a seek starts decoding at the key
// frame before the frame wanted and decodes forward to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tovra/io/video_decoder.h"
#include "tovra/io/video_stream.h"

namespace tovra {

struct FrameIndex {
  bool exact = false;  // frame numbers follow from timestamps: the file can be cut by number
  std::string why;     // when not: why not, for the user
  int64_t frameCount = 0;
  int64_t keyFrames = 0;
  bool intraOnly = false;      // every frame is a key frame
  int64_t firstTimestamp = 0;  // of frame 0, in the stream's time base
};

// Reads the packets of the file's best video stream (no decoding). Throws InputError when the
// file cannot be opened.
FrameIndex IndexFrames(const std::string& path);

// The frame number of `timestamp`: the nearest multiple of the frame duration from the first.
int64_t FrameNumberOf(int64_t timestamp, int64_t firstTimestamp, Rational timeBase, Rational rate);
// And back: the timestamp of frame `frame`.
int64_t TimestampOf(int64_t frame, int64_t firstTimestamp, Rational timeBase, Rational rate);

// `decoder` delivering from frame `frame` on (numbered from the frame whose timestamp is
// `firstTimestamp`). Every frame it delivers is checked against its number; a file that does
// not give the frames in order fails with InputError rather than give other frames.
std::unique_ptr<VideoSource> StartAtFrame(std::unique_ptr<DecoderSource> decoder, int64_t frame,
                                          int64_t firstTimestamp);

}  // namespace tovra
