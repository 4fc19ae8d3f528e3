/*
 * Splits the text of a job list into entries in one pass over its lines. ReadJobList loads the
 * file and hands its text to ParseJobList, which moves between three places: between jobs, in a
 * job's header and in its script. ReadDirective picks out the comment lines that drive those
 * moves, and the entry being filled is the last one in the vector. A structural fault ends the
 * pass with a UsageError, so the caller gets no partial list.
 */
#include "tovra/job_list.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "tovra/cli_errors.h"

namespace tovra {

namespace {

// Narrows the view without copying, so the result lives as long as the caller's text. The casts
// matter because isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// "// $word rest": the word and the rest; false for any other line.
bool ReadDirective(std::string_view line, std::string_view* word, std::string_view* rest) {
  line = Trim(line);
  if (line.substr(0, 2) != "//") return false;
  line = Trim(line.substr(2));
  if (line.empty() || line.front() != '$') return false;
  line.remove_prefix(1);
  // For `$job "Tape 1"` the word is job and the rest is "Tape 1", quotes included; a bare
  // directive has an empty rest.
  size_t end = 0;
  while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
  *word = line.substr(0, end);
  *rest = Trim(line.substr(end));
  return true;
}

// Needs two characters, or a lone quote would count as both ends.
std::string Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

}  // namespace

const char* JobStateName(JobState state) {
  switch (state) {
    case JobState::Waiting:
      return "waiting";
    case JobState::InProgress:
      return "in progress";
    case JobState::Done:
      return "done";
    case JobState::Postponed:
      return "postponed";
    case JobState::Aborted:
      return "aborted";
    case JobState::Error:
      return "error";
  }
  return "unknown";
}

std::vector<JobEntry> ParseJobList(std::string_view text, const std::string& name) {
  std::vector<JobEntry> jobs;
  enum { Between, Header, Script } place = Between;
  std::istringstream lines{std::string(text)};
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
    // script.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string where = name + ":" + std::to_string(number) + ": ";
    std::string_view word, rest;
    const bool directive = ReadDirective(raw, &word, &rest);
    // $job and $endjob are tested before the script branch, so they count inside a script too;
    // other directives there are kept as script text.
    if (directive && word == "job") {
      if (place != Between)
        throw UsageError(where + "a new job starts before job \"" + jobs.back().name + "\" (line " +
                         std::to_string(jobs.back().line) + ") has its $endjob");
      jobs.push_back({Unquoted(rest), number, JobState::Waiting, "", 0});
      place = Header;
      continue;
    }
    if (directive && word == "endjob") {
      if (place == Between) throw UsageError(where + "$endjob without a $job");
      place = Between;
      continue;
    }
    if (place == Script) {
      jobs.back().script += raw + "\n";
      continue;
    }
    if (place != Header || !directive) continue;
    if (word == "script") {
      place = Script;
      jobs.back().scriptLine = number + 1;
    } else if (word == "state") {
      // This check keeps the cast within the enumerators: '3' - '0' is 3, Postponed.
      if (rest.size() != 1 || rest[0] < '0' || rest[0] > '5')
        throw UsageError(where + "$state wants 0 to 5, not '" + std::string(rest) + "'");
      jobs.back().state = static_cast<JobState>(rest[0] - '0');
    }
  }
  if (place != Between)
    throw UsageError(name + ":" + std::to_string(jobs.back().line) + ": job \"" + jobs.back().name +
                     "\" has no $endjob");
  return jobs;
}

std::vector<JobEntry> ReadJobList(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw UsageError("cannot read the job list " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return ParseJobList(text.str(), path);
}

}  // namespace tovra
