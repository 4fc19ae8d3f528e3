// Fuzz target for the job list reader of tovra jobs. Besides not crashing: it either reads the
// list or names its line; each job's script either names what it reads and writes or names
// the line it cannot follow; the settings keep the script's line count, so messages about them
// name the list's lines; and every path either maps or says why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tovra/cli_errors.h"
#include "tovra/cli_script.h"
#include "tovra/job_list.h"
#include "tovra/job_paths.h"
#include "tovra/job_script.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kName = "fuzz.jobs";

bool NamesTheList(const std::exception& error) {
  return std::string_view(error.what()).rfind(std::string(kName) + ":", 0) == 0;
}

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void CheckPath(const std::string& path) {
  static const std::vector<tovra::PathMapping> mappings = {
      tovra::ParsePathMapping("C:\\capture=/srv/capture"),
      tovra::ParsePathMapping("\\\\server\\share\\=/net")};
  try {
    const std::string local = tovra::LocalPath(path, mappings);
    Require(!local.empty());
  } catch (const std::runtime_error&) {
    Require(tovra::IsWindowsPath(path));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<tovra::JobEntry> jobs;
  try {
    jobs = tovra::ParseJobList(text, kName);
  } catch (const tovra::UsageError& error) {
    Require(NamesTheList(error));
    return 0;
  }
  for (const tovra::JobEntry& job : jobs) {
    Require(job.line >= 1 && (job.scriptLine == 0 || job.scriptLine > job.line));
    tovra::JobLines lines;
    try {
      lines = tovra::SplitJobScript(job, kName);
    } catch (const tovra::UsageError& error) {
      Require(NamesTheList(error));
      continue;
    }
    Require(!lines.input.empty() && (lines.nullPass || !lines.output.empty()));
    Require(Lines(lines.settings) ==
            Lines(job.script) + (job.script.empty() || job.script.back() == '\n' ? 0 : 1));
    CheckPath(lines.input);
    if (!lines.nullPass) CheckPath(lines.output);
    try {
      tovra::ParseVirtualDubScript(lines.settings, kName, job.scriptLine);
    } catch (const tovra::UsageError& error) {
      Require(NamesTheList(error));
    }
  }
  return 0;
}
