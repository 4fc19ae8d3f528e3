// A sink that passes on every n-th frame it is given, from the first: a decimated output.
#pragma once

#include <cstdint>
#include <memory>

#include "tovra/io/video_stream.h"

namespace tovra {

std::unique_ptr<VideoSink> KeepEveryNth(std::unique_ptr<VideoSink> sink, int64_t every);

}  // namespace tovra
