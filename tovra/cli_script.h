// Reading the filter chain from a VirtualDub script:
//   VirtualDub.video.filters.Add("Remove Frames v1.0.0");
//   VirtualDub.video.filters.instance[0].Config(3, 1 , 5);
// Strings are in double quotes with backslashes doubled. Clear() empties the chain and
// instance[N].SetEnabled(0) leaves a filter out;
// SetClipping, subset.AddRange, SetRange, SetRangeFrames and the frame-rate lines are kept for
// the host to apply. Lines that only set VirtualDub's own options (audio, compression, project
// text, comments...) are collected as ignored; a line that would change the frames but cannot be
// honoured is an error naming it; other VirtualDub lines are ignored with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovra/io/frame_selection.h"
#include "tovra/io/video_format.h"

namespace tovra {

// SetClipping(left, top, right, bottom[, precise]): insets cut from the filter's input.
struct ScriptClip {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool precise = true;  // insets off the chroma grid are an error; otherwise rounded down
  int line = 0;
};

struct ScriptFilter {
  std::string name;  // as written in Add(...)
  int line = 0;
  struct Call {
    std::string text;  // "Config(3, 1 , 5)"
    int line;
  };
  std::vector<Call> calls;
  std::optional<ScriptClip> clip = std::nullopt;
  bool enabled = true;  // SetEnabled(0) or SetEnabled(false) skips it
};

// The selection: SetRangeFrames(first, end) in frames of the edit list, or SetRange(start, end)
// in milliseconds, the start from the front and the end from the back.
struct ScriptRange {
  bool inFrames = false;
  int64_t first = 0;
  int64_t second = 0;
  int line = 0;
};

// SetFrameRate2(num, den, decimation), SetFrameRate(microseconds, decimation) and
// SetTargetFrameRate(num, den); a zero rate leaves the rate as it is.
struct ScriptFrameRate {
  std::optional<Rational> source;  // the source frames are shown at this rate
  int32_t decimation = 1;          // then every n-th frame of the chain's output is kept
  int decimationLine = 0;
  std::optional<Rational> target;  // or the chain's output is brought to this rate
  int targetLine = 0;
};

struct ScriptChain {
  std::vector<FrameStretch> subset;  // AddRange lines, ascending; empty for the whole source
  std::optional<ScriptRange> range;
  ScriptFrameRate frameRate;
  std::vector<ScriptFilter> filters;
  std::vector<std::string> warnings;  // "file:line: ..." for every unknown VirtualDub line
  std::vector<std::string> ignored;  // "file:line: text" for lines that only set VirtualDub options
};

// Reads `text` (the script's contents; `name` labels messages, whose line numbers start at
// `firstLine`). Throws UsageError "name:line: ..." for a line it cannot read.
ScriptChain ParseVirtualDubScript(std::string_view text, const std::string& name,
                                  int firstLine = 1);
// Reads the file; throws UsageError when it cannot be read.
ScriptChain ReadVirtualDubScript(const std::string& path);

// The text of a double-quoted script string starting at text[0] == '"'; `end` receives the
// index just past the closing quote. Throws std::invalid_argument when it is not closed.
std::string ReadScriptString(std::string_view text, size_t* end);

}  // namespace tovra
