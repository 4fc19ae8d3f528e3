// Segment files of one run put together in order into one output, by stream copy: the packets of
// encoded files (timestamps moved on by the frames before), the frames of Y4M files under the
// first file's header, the bytes of raw frames. The output is written under a temporary name
// and renamed when complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tovra/io/audio_streams.h"
#include "tovra/io/video_output.h"

namespace tovra {

// Returns the number of frames found in each file (-1 where the kind does not say: raw). Throws
// InputError for a file that is missing, damaged or unlike the first, OutputError when the
// output cannot be written. `sound` (planned for the output's container; encoded outputs only)
// is written beside the picture, in step with it.
std::vector<int64_t> JoinSegmentFiles(const std::vector<std::string>& files,
                                      const std::string& output, OutputKind kind,
                                      std::unique_ptr<AudioStreams> sound = nullptr);

}  // namespace tovra
