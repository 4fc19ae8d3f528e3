/*
 * Sorts the lines of a job's script into an input path, an output and the remaining settings.
 * SplitJobScript compares each trimmed line with known call prefixes, and FirstStringArgument
 * takes the path out of those that name a file. Whether an input and an output were found is
 * checked after the last line, so their order in the script does not matter.
 */
#include "tovra/job_script.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "tovra/cli_errors.h"
#include "tovra/cli_script.h"

namespace tovra {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// substr stops at the end of the text, so a line shorter than `start` simply compares unequal.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The path of `Open(U"C:\\a.avi", ...)`: the first argument, a string with or without the U.
std::string FirstStringArgument(std::string_view call) {
  // The caller has matched a prefix ending in '(', so find succeeds here.
  std::string_view rest = Trim(call.substr(call.find('(') + 1));
  if (!rest.empty() && (rest.front() == 'U' || rest.front() == 'u')) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '"') throw std::invalid_argument("a quoted path expected");
  size_t end = 0;
  std::string path = ReadScriptString(rest, &end);
  if (path.empty()) throw std::invalid_argument("the path is empty");
  return path;
}

constexpr std::string_view kOutputs[] = {"VirtualDub.SaveAVI(", "VirtualDub.SaveCompatibleAVI(",
                                         "VirtualDub.SaveSegmentedAVI("};

}  // namespace

JobLines SplitJobScript(const JobEntry& job, const std::string& name) {
  JobLines lines;
  bool haveOutput = false;
  std::istringstream text(job.script);
  std::string raw;
  // Numbering starts at the script's place in the job list, so messages point into that file.
  for (int number = job.scriptLine; std::getline(text, raw); ++number) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    const std::string_view line = Trim(raw);
    // Adds the file, the line number and the line's text to a parsing error; called from the
    // branches that need a path.
    auto path = [&] {
      try {
        return FirstStringArgument(line);
      } catch (const std::invalid_argument& error) {
        throw UsageError(where + "cannot read this line (" + error.what() +
                         "): " + std::string(line));
      }
    };
    bool output = false;
    for (const std::string_view start : kOutputs) output = output || StartsWith(line, start);
    if (StartsWith(line, "VirtualDub.Open(")) {
      lines.input = path();
    } else if (output) {
      // A later output line replaces an earlier one, so path and nullPass are set together in both
      // output branches.
      lines.output = path();
      lines.nullPass = false;
      haveOutput = true;
    } else if (StartsWith(line, "VirtualDub.RunNullVideoPass(")) {
      lines.output.clear();
      lines.nullPass = true;
      haveOutput = true;
    } else if (StartsWith(line, "VirtualDub.Append(")) {
      throw UsageError(where + "tovra cannot join further files to the input (" +
                       std::string(line) + ")");
    } else if (StartsWith(line, "VirtualDub.Save") || StartsWith(line, "VirtualDub.Export")) {
      // Must come after the kOutputs test, because the accepted calls also start with
      // "VirtualDub.Save".
      throw UsageError(where + "tovra writes AVI files and null passes, not this output (" +
                       std::string(line) + ")");
    } else if (!StartsWith(line, "VirtualDub.Close(")) {
      lines.settings += raw;
    }
    // Lines taken out, Close included, still leave an empty line, so line n of the settings is
    // line n of the script.
    lines.settings += "\n";
  }
  if (lines.input.empty())
    throw UsageError(name + ":" + std::to_string(job.line) + ": job \"" + job.name +
                     "\" has no VirtualDub.Open line");
  if (!haveOutput)
    throw UsageError(name + ":" + std::to_string(job.line) + ": job \"" + job.name +
                     "\" has no SaveAVI, SaveCompatibleAVI, SaveSegmentedAVI or "
                     "RunNullVideoPass line");
  return lines;
}

}  // namespace tovra
