// Runs cut into segments: `tovra plan` writes a plan and the job list, `tovra run --plan P
// --segment K` runs one segment into its file, `tovra join` checks and joins them, and
// `tovra run --jobs N` does all three on this machine with N worker processes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "tovra/cli_commands.h"

namespace tovra {

struct PlanArgs {
  RunArgs run;
  int64_t segments = 0;
  std::string plan;                 // -o plan.json
  std::string segmentKind = "mkv";  // the kind of file each segment is written to
};

struct SegmentArgs {
  std::string plan;
  int64_t segment = -1;
  bool reportProgress = false;  // frames written, one number a line on standard output
  int decoderThreads = 0;       // workers of one machine share its processors
  HostArgs host;                // only quiet counts
};

struct JoinArgs {
  std::string plan;
  std::string output;
  HostArgs host;  // only quiet counts
};

// Writes the plan and prints the job list (one command a line) to `out`.
int PlanCommand(const PlanArgs& args, FILE* out);
int RunSegmentCommand(const SegmentArgs& args);
int JoinCommand(const JoinArgs& args);

// `tovra run` with --jobs: runs the segments at once and joins them. Nothing when the run is not
// cut (too short, an input or output that cannot be cut; a note says why when --jobs asked for
// more than one): the caller then runs it in one piece.
std::optional<RunTotals> RunInSegments(const RunArgs& args);

// The default number of workers: the processors, fewer when memory is short for frames of
// `bytesPerFrame` bytes.
int DefaultJobCount(int64_t bytesPerFrame);

}  // namespace tovra
