/*
 * Runs the entries of a job list in order and reports on each. JobsCommand reads the path
 * mappings, the output extension and the list first, then PlanJob turns each selected entry into
 * local paths and script settings, which either go to RunVideo or, in a dry run, are only parsed
 * and described. A failing job is recorded in its row and the loop goes on with the next; an
 * interruption ends the whole list. The rows feed the closing table, and a single failure is
 * enough to change the exit code.
 */
#include "tovra/cli_jobs.h"

#include <cinttypes>
#include <filesystem>
#include <optional>

#include "tovra/chain.h"
#include "tovra/chain_pipeline.h"
#include "tovra/cli_commands.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_script.h"
#include "tovra/io/video_output.h"
#include "tovra/job_list.h"
#include "tovra/job_paths.h"
#include "tovra/job_script.h"

namespace tovra {

namespace {

// Where a job reads and writes, and its settings; or why it cannot run.
struct JobPlan {
  std::string input;
  std::string output;
  JobLines lines;
};

// frames and seconds are filled only by a job that ran to its end; PrintTable shows "-" for the
// others.
struct JobRow {
  std::string name;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::string result;
  bool failed = false;
};

// "mkv", ".mkv" or "null"; the default writes .avi as VirtualDub does.
std::string OutputExtension(const std::string& given, const EncoderSettings& encoder) {
  std::string extension = given.empty() ? "avi" : given;
  if (extension.front() == '.') extension.erase(0, 1);
  // OutputKindOf is given a whole file name, so the extension is put behind a placeholder stem.
  // "null" is decided here, before that call, because it stands for discarded output and not for
  // an extension.
  const std::optional<OutputKind> kind =
      extension == "null" ? OutputKind::Discard : OutputKindOf("job." + extension);
  if (extension.empty() || extension.find('/') != std::string::npos || !kind ||
      *kind == OutputKind::StandardOutput)
    throw UsageError(
        "-o wants the extension the outputs are written with (avi, mkv, mp4, y4m, "
        "...) or null, not '" +
        given + "'");
  // Said once here rather than by every job.
  if (encoder.Given() && !IsEncodedOutput(*kind))
    throw UsageError(
        "--codec, --crf, --preset, --codec-opt and --threads apply to .mkv, .avi and .mp4 "
        "outputs");
  return extension;
}

// Only the last extension is replaced: "clip.old.avi" with "mkv" becomes "clip.old.mkv". A name
// without one gets it appended.
std::string WithExtension(const std::string& path, const std::string& extension) {
  std::filesystem::path name(path);
  name.replace_extension(extension);
  return name.string();
}

JobPlan PlanJob(const JobEntry& job, const JobsArgs& args, const std::vector<PathMapping>& mappings,
                const std::string& extension) {
  JobPlan plan;
  plan.lines = SplitJobScript(job, args.list);
  plan.input = LocalPath(plan.lines.input, mappings);
  // A job that asks for a null pass writes no file, whatever extension was given.
  if (plan.lines.nullPass || extension == "null")
    plan.output = "null";
  else
    plan.output = WithExtension(LocalPath(plan.lines.output, mappings), extension);
  // A new extension can turn the output's name into the input's.
  std::error_code error;
  // The text comparison catches equal names even when no such file exists; equivalent catches two
  // names of one file, such as a link. With the error code passed, an output that does not exist
  // yet gives false instead of an exception.
  if (plan.output == plan.input || std::filesystem::equivalent(plan.input, plan.output, error))
    throw std::runtime_error("the output " + plan.output + " would replace the input");
  return plan;
}

// The one line tovra run would say for this failure.
std::string FailureText(const std::exception& error) {
  // A ChainError also knows which filter failed, and that name goes in front of the message.
  if (const auto* chain = dynamic_cast<const ChainError*>(&error))
    return chain->filter() + ": " + error.what();
  return error.what();
}

// Jobs are counted from 1 for the user, matching the first column of the table: index 0 is "job
// 1".
std::string JobTitle(size_t index, const JobEntry& job) {
  return "job " + std::to_string(index + 1) + " \"" + job.name + "\"";
}

void PrintTable(const std::vector<JobRow>& rows, FILE* out) {
  // Starts at the width of the heading "name", so the column fits the heading even when every job
  // name is shorter.
  size_t nameWidth = 4;
  for (const JobRow& row : rows) nameWidth = std::max(nameWidth, row.name.size());
  const int width = static_cast<int>(nameWidth);
  std::fprintf(out, "%-4s %-*s %8s %9s  %s\n", "job", width, "name", "frames", "time", "result");
  for (size_t i = 0; i < rows.size(); ++i) {
    const JobRow& row = rows[i];
    char frames[24] = "-", seconds[24] = "-";
    if (row.frames) std::snprintf(frames, sizeof frames, "%" PRId64, *row.frames);
    if (row.seconds) std::snprintf(seconds, sizeof seconds, "%.2f s", *row.seconds);
    std::fprintf(out, "%-4zu %-*s %8s %9s  %s\n", i + 1, width, row.name.c_str(), frames, seconds,
                 row.result.c_str());
  }
}

}  // namespace

int JobsCommand(const JobsArgs& args, FILE* out) {
  std::vector<PathMapping> mappings;
  // An error in a mapping, the extension or the list leaves the command as an exception before any
  // job starts, unlike the errors of a single job further down.
  for (const std::string& map : args.maps) mappings.push_back(ParsePathMapping(map));
  const std::string extension = OutputExtension(args.extension, args.encoder);
  const std::vector<JobEntry> jobs = ReadJobList(args.list);
  auto note = [&](const std::string& text) {
    if (!args.host.quiet) std::fprintf(stderr, "tovra: %s\n", text.c_str());
  };

  std::vector<JobRow> rows;
  bool anyFailed = false;
  size_t toRun = 0;
  for (size_t index = 0; index < jobs.size(); ++index) {
    const JobEntry& job = jobs[index];
    // The reference stays valid because no row is added while this job still uses it; the
    // interruption path below adds rows only after its last write through it.
    JobRow& row = rows.emplace_back(JobRow{job.name, {}, {}, "", false});
    if (!args.all && job.state != JobState::Waiting) {
      row.result = std::string("skipped (") + JobStateName(job.state) + ")";
      if (args.dryRun)
        std::fprintf(out, "%s: %s\n", JobTitle(index, job).c_str(), row.result.c_str());
      continue;
    }
    ++toRun;
    // Records the failure in the row and in anyFailed, which sets the exit code. A dry run reports
    // to out along with its other lines, a real run to stderr at once, even with quiet.
    auto fail = [&](const std::string& why) {
      row.result = "failed: " + why;
      row.failed = anyFailed = true;
      if (args.dryRun)
        std::fprintf(out, "%s: would fail: %s\n", JobTitle(index, job).c_str(), why.c_str());
      else
        std::fprintf(stderr, "tovra: %s failed: %s\n", JobTitle(index, job).c_str(), why.c_str());
    };
    JobPlan plan;
    try {
      plan = PlanJob(job, args, mappings, extension);
      if (args.dryRun) {
        // The settings are parsed as in a real run, so a script error already shows here as "would
        // fail". The chain itself serves only to count the enabled filters.
        const ScriptChain script =
            ParseVirtualDubScript(plan.lines.settings, args.list, job.scriptLine);
        // A name with a colon is not looked up on the disk, so the dry run does not notice when
        // such an input is missing.
        if (plan.input.find(':') == std::string::npos && !std::filesystem::exists(plan.input))
          throw std::runtime_error("the input " + plan.input + " does not exist");
        size_t filters = 0;
        for (const ScriptFilter& filter : script.filters) filters += filter.enabled ? 1 : 0;
        std::fprintf(out, "%s: would run %s -> %s (%zu filter%s)\n", JobTitle(index, job).c_str(),
                     plan.input.c_str(), plan.output.c_str(), filters, filters == 1 ? "" : "s");
        row.result = "would run";
        continue;
      }
    } catch (const std::exception& error) {
      fail(FailureText(error));
      continue;
    }

    note(JobTitle(index, job) + ": " + plan.input + " -> " + plan.output);
    RunArgs run;
    run.host = args.host;
    run.input.input = plan.input;
    run.output = plan.output;
    run.encoder = args.encoder;
    run.chain.script = args.list;
    run.chain.scriptText = plan.lines.settings;
    // Makes the line numbers in script errors count within the list file instead of within this
    // job's settings.
    run.chain.scriptFirstLine = job.scriptLine;
    try {
      const RunTotals totals = RunVideo(run);
      row.frames = totals.framesOut;
      row.seconds = totals.seconds;
      row.result = "ok";
    } catch (const Interrupted&) {
      // The interruption is passed on instead of being counted as a failure. The remaining jobs
      // get "not run" rows first, so that the table covers the whole list before the exception
      // leaves.
      row.result = "interrupted";
      for (size_t rest = index + 1; rest < jobs.size(); ++rest)
        rows.push_back({jobs[rest].name, {}, {}, "not run", false});
      if (!args.host.quiet) PrintTable(rows, out);
      throw;
    } catch (const std::exception& error) {
      fail(FailureText(error));
    }
  }
  // Skipped jobs do not count here, so a list whose jobs are all done gets the hint about --all
  // and still ends with success.
  if (toRun == 0)
    note(jobs.empty() ? "the job list has no jobs"
                      : "no job is waiting (--all runs the jobs in every state)");
  if (!args.dryRun && !args.host.quiet && !rows.empty()) PrintTable(rows, out);
  return anyFailed ? kExitFailure : kExitSuccess;
}

}  // namespace tovra
