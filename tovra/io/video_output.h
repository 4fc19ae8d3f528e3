// Choosing the output by its name: .y4m, .raw/.yuv/.rgb, .mkv/.avi (FFV1), .mp4 (H.264),
// "-" (Y4M, or raw frames for formats Y4M cannot carry, on standard output) and "null".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tovra/io/video_encoder.h"
#include "tovra/io/video_stream.h"

namespace tovra {

enum class OutputKind { Y4m, Raw, Ffv1Matroska, Ffv1Avi, H264Mp4, StandardOutput, Discard };

// nullopt for a name whose extension tovra does not write.
std::optional<OutputKind> OutputKindOf(const std::string& name);
std::string OutputKindList();  // for messages

// Opens the sink for frames described by `info`. When the output cannot carry the chain
// format as it is, the frames are converted and `note` (if given) says so. `encoder` applies to
// the encoded outputs only, and so does `sound` (planned for SoundContainerOf the output).
std::unique_ptr<VideoSink> OpenOutput(const std::string& name, const StreamInfo& info,
                                      std::string* note, const EncoderSettings& encoder = {},
                                      std::unique_ptr<AudioStreams> sound = nullptr);

// True for the outputs written through an encoder (.mkv, .avi, .mp4).
bool IsEncodedOutput(OutputKind kind);
// The container of an output that carries sound ("matroska", "avi", "mp4"); nullptr for the
// others (Y4M, raw frames, standard output, null).
const char* SoundContainerOf(OutputKind kind);

}  // namespace tovra
