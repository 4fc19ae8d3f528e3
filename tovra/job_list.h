// A VirtualDub job list (.jobs) as VirtualDub saves it: for each job a block of comment
// directives, then its script, then the end mark:
//   // $job "Tape 1"
//   // $input "C:\capture\tape1.avi"
//   // $output "C:\out\tape1.avi"
//   // $state 0
//   // $script
//   VirtualDub.Open(U"C:\\capture\\tape1.avi");
//   ...
//   VirtualDub.SaveAVI(U"C:\\out\\tape1.avi");
//   // $endjob
// Other directives ($numjobs, $id, $start_time, ...) and the lines between jobs are passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovra {

enum class JobState { Waiting = 0, InProgress, Done, Postponed, Aborted, Error };

const char* JobStateName(JobState state);  // "waiting", "in progress", "done", ...

struct JobEntry {
  std::string name;  // as $job gives it
  int line = 0;      // of the $job line
  JobState state = JobState::Waiting;
  std::string script;  // the lines between $script and $endjob
  int scriptLine = 0;  // the file's line number of the script's first line
};

// Reads the list (`name` labels messages). Throws UsageError "name:line: ..." for a job that
// is not closed, a directive outside a job that needs one, or a state that is not 0 to 5.
std::vector<JobEntry> ParseJobList(std::string_view text, const std::string& name);
// Reads the file; throws UsageError when it cannot be read.
std::vector<JobEntry> ReadJobList(const std::string& path);

}  // namespace tovra
