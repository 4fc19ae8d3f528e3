// The tovra commands: list, describe, run, preview and demo.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tovra/chain.h"
#include "tovra/cli_host.h"
#include "tovra/cli_script.h"
#include "tovra/io/video_encoder.h"
#include "tovra/io/video_stream.h"
#include "tovra/segment_reach.h"

namespace tovra {

// The chain as given on the command line: "-f NAME" and "-c CALL" in their order, and a
// VirtualDub script whose filters come first.
struct ChainArgs {
  std::vector<std::pair<char, std::string>> items;  // ('f', name) or ('c', call)
  std::string script;                               // the script file, or the name its text goes by
  std::optional<std::string> scriptText;  // the script itself (a job's), instead of the file
  int scriptFirstLine = 1;                // the line number of the text's first line
  bool autoConvert = false;
};

struct InputArgs {
  std::string input;
  std::string raw;      // --raw WxH:FORMAT[:RATE]
  int64_t frames = -1;  // --frames
  std::string format;   // --format
};

struct DescribeArgs {
  HostArgs host;
  std::string input;  // -i: also describe this input
  std::string filter;
  std::vector<std::string> calls;
};

struct RunArgs {
  HostArgs host;
  ChainArgs chain;
  InputArgs input;
  std::string output;  // empty for preview only
  EncoderSettings encoder;
  std::string fieldOrder;  // --field-order tff|bff|progressive; empty: follow the chain
  std::string audio;       // --audio FILE: the sound comes from there
  bool noAudio = false;    // --no-audio
  std::string preview;     // PNG file, or empty
  int64_t previewFrame = 0;
  int jobs = 0;  // --jobs: segments run at once; 0 picks by processors and memory
};

struct DemoArgs {
  HostArgs host;
  std::string output = "demo.mkv";
  std::string preview = "demo.png";
  int64_t frames = -1;
  int64_t previewFrame = 42;
  bool previewFrameGiven = false;  // --preview-frame on the command line
};

// What one run gave.
struct RunTotals {
  int64_t framesOut = 0;
  double seconds = 0;
};

struct ConfigureArgs {
  HostArgs host;
  ChainArgs chain;  // the last -f is the filter configured; chain.script is also written
  InputArgs input;
  int64_t frame = 0;  // --frame: the output frame the preview shows first
};

// The links of the chain: the script's filters first (read into `script`), then -f / -c in
// command-line order.
std::vector<ChainLink> BuildLinks(const FilterModule& module, const ChainArgs& args,
                                  const HostArgs& host, ScriptChain& script);
// The source stretches a script's edit list and selection keep; frames of the source rate.
std::vector<FrameStretch> ScriptStretches(const ScriptChain& script, const StreamInfo& source,
                                          const std::string& name);

// Each returns the exit code; failures are thrown (see RunCommandLine in cli_app.h).
int ListCommand(const HostArgs& args, FILE* out);
int DescribeCommand(const DescribeArgs& args, FILE* out);
int RunCommand(const RunArgs& args);
// The work of RunCommand, with its summary line; failures are thrown.
RunTotals RunVideo(const RunArgs& args);
int PreviewCommand(const RunArgs& args);
int DemoCommand(const DemoArgs& args, FILE* out);
// Opens the filter's dialog over the clip (Qt builds only; others say so and fail).
int ConfigureCommand(const ConfigureArgs& args, FILE* out);

// A run about to be cut into segments (see cli_segments.h): the input as opened, and the
// chain described for `inputFrames` frames. `why` says when it cannot be cut at all.
struct RunShape {
  StreamInfo input;
  int64_t outputFrames = -1;
  ChainReach reach;
  std::string why;
};
RunShape DescribeRun(const RunArgs& args, int64_t inputFrames);

// One segment of a run into args.output: input frames [firstFrame, feedEnd) of a whole of
// `wholeFrames`, the first `skip` output frames dropped and `keep` written. Returns the frames
// written; fewer than `keep` is an error.
struct SegmentWork {
  int64_t firstFrame = 0;
  int64_t firstTimestamp = 0;
  int64_t feedEnd = 0;
  int64_t wholeFrames = 0;
  int64_t skip = 0;
  int64_t keep = 0;
  std::function<void(int64_t index, const Frame& frame)> inspect;
  std::function<void(int64_t written)> progress;
  int decoderThreads = 0;  // 0: as many as the machine has
};
int64_t RunSegmentWork(const RunArgs& args, const SegmentWork& work);

// "3, 1, 5" becomes "Config(3, 1, 5)"; a text with a call is kept as it is.
std::string ConfigCallText(const std::string& text);

}  // namespace tovra
