// The sound and subtitles that go with a run's output: those of a file input, or of --audio FILE
// (a Y4M or raw input has none of its own).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tovra/io/audio_streams.h"
#include "tovra/io/frame_selection.h"
#include "tovra/io/video_format.h"

namespace tovra {

struct SoundArgs {
  std::string input;  // -i
  bool rawInput = false;
  std::string audio;     // --audio FILE
  bool noAudio = false;  // --no-audio
};

// Throws UsageError for --audio with --no-audio, or with an output that carries no sound.
void CheckSoundArgs(const SoundArgs& args, const std::string& output);

// The streams planned for `output`, cut to the edit list's source stretches (at `rate`) when
// there is one; nullptr when the output carries no sound or there is nothing to carry. Notes
// for the user go to `notes`. Throws InputError when --audio FILE cannot be read.
std::unique_ptr<AudioStreams> OpenSound(const SoundArgs& args, const std::string& output,
                                        const std::optional<std::vector<FrameStretch>>& stretches,
                                        Rational rate, std::vector<std::string>& notes);

}  // namespace tovra
