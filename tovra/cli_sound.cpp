/*
 * Decides whether an output gets sound and where it comes from: the --audio file when one is
 * given, otherwise the input itself if it is a media file. CheckSoundArgs refuses contradictory
 * requests, and OpenSound returns null when there is nothing to carry.
 */
#include "tovra/cli_sound.h"

#include "tovra/cli_errors.h"
#include "tovra/io/demo_clips.h"
#include "tovra/io/video_output.h"
#include "tovra/io/y4m_reader.h"

namespace tovra {

namespace {

// Inputs read by libavformat, which may have sound beside the picture.
bool IsMediaFile(const SoundArgs& args) {
  return !args.rawInput && args.input != "-" && !IsDemoName(args.input) &&
         !LooksLikeY4m(args.input);
}

}  // namespace

void CheckSoundArgs(const SoundArgs& args, const std::string& output) {
  if (args.audio.empty()) return;
  if (args.noAudio) throw UsageError("--audio and --no-audio contradict each other");
  const std::optional<OutputKind> kind = OutputKindOf(output);
  // An output of unknown kind passes here, and a discarded one is accepted although it has no
  // sound container.
  if (kind && !SoundContainerOf(*kind) && *kind != OutputKind::Discard)
    throw UsageError("--audio: Y4M and raw outputs carry no sound (write .mkv, .mp4 or .avi)");
}

std::unique_ptr<AudioStreams> OpenSound(const SoundArgs& args, const std::string& output,
                                        const std::optional<std::vector<FrameStretch>>& stretches,
                                        Rational rate, std::vector<std::string>& notes) {
  const std::optional<OutputKind> kind = OutputKindOf(output);
  const char* container = kind ? SoundContainerOf(*kind) : nullptr;
  if (!container) return nullptr;
  const std::string path = args.audio.empty() ? args.input : args.audio;
  if (args.audio.empty() && !IsMediaFile(args)) return nullptr;
  // Without stretches one default range is used; an edit list replaces it with ranges worked out
  // at `rate`.
  std::vector<TimeRange> ranges{TimeRange{}};
  if (stretches) ranges = TimeRangesOf(*stretches, rate);
  if (ranges.empty()) return nullptr;  // the edit list keeps nothing
  // --no-audio does not return early: it is handed on as a flag, and the streams may still turn
  // out non-empty.
  auto sound = std::make_unique<AudioStreams>(path, ranges, !args.noAudio);
  if (sound->empty()) {
    if (!args.audio.empty()) notes.push_back(args.audio + " has no sound");
    return nullptr;
  }
  for (std::string& note : sound->PlanFor(container)) notes.push_back(std::move(note));
  return sound;
}

}  // namespace tovra
