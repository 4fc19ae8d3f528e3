// tovra jobs: runs the jobs of a VirtualDub job list one after the other, each with its own
// input, output and settings, and ends with a table of what each gave.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tovra/cli_host.h"
#include "tovra/io/video_encoder.h"

namespace tovra {

struct JobsArgs {
  HostArgs host;
  std::string list;               // the .jobs file
  bool all = false;               // also the jobs that are not waiting
  bool dryRun = false;            // only say what would run
  std::vector<std::string> maps;  // --map WINDOWS=LOCAL
  std::string extension;          // -o: the extension outputs are written with (default avi)
  EncoderSettings encoder;
};

// Exit code 0 when every job run succeeded (or would, for a dry run), 1 otherwise. The table
// and the dry run's lines go to `out`.
int JobsCommand(const JobsArgs& args, FILE* out);

}  // namespace tovra
