// What a job's script reads and writes: its VirtualDub.Open line is the input and its SaveAVI,
// SaveCompatibleAVI, SaveSegmentedAVI or RunNullVideoPass line the output. The other lines are
// the settings the job runs with (filters, edit list, frame rate...).
#pragma once

#include <string>

#include "tovra/job_list.h"

namespace tovra {

struct JobLines {
  std::string input;   // the path as the script writes it (Windows paths included)
  std::string output;  // empty for a null pass
  bool nullPass = false;
  std::string settings;  // the script with the input and output lines blanked
};

// Throws UsageError "name:line: ..." for a job without an input or an output, a line that asks
// for what tovra cannot do (appending files, other outputs), or an unreadable path.
JobLines SplitJobScript(const JobEntry& job, const std::string& name);

}  // namespace tovra
