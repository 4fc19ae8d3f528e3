/*
 * Measures a clip with AnalyzeIvtc and writes the result as CSV or JSON, with a timeline plot on
 * request. The file extensions choose the formats, and they are checked along with the target
 * folders before the analysis starts, so a mistyped name does not cost a full pass over the clip.
 * Mistakes in the arguments and failed writes leave as exceptions; a finished run returns success
 * after an optional one-line summary.
 */
#include "tovra/analyze_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tovra/cli_errors.h"
#include "tovra/ivtc_plot.h"
#include "tovra/ivtc_report.h"
#include "tovra/plot_render.h"

namespace tovra {

namespace {

// Lower-cased and without the dot: "Out.CSV" gives "csv". A dot that belongs to a folder does not
// count, so "run.1/out" gives an empty string, as does an empty name.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return "";
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Closing before the test flushes the buffer, so a disk that fills up at the last moment is
// noticed too. The partial file is then removed.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

// A file that could not be written is found before the clip is read, not after.
void CheckWritable(const std::string& path) {
  // Only the folder is tested; a bare name such as "out.csv" has no parent path and stands for the
  // current folder.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string name = folder.empty() ? "." : folder.string();
  if (access(name.c_str(), W_OK) != 0)
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

int AnalyzeCommand(const AnalyzeArgs& args, FILE* report) {
  const std::string kind = ExtensionOf(args.output);
  if (kind != "csv" && kind != "json")
    throw UsageError("cannot tell the kind of '" + args.output + "' (.csv or .json)");
  const std::string plotKind = ExtensionOf(args.plot);
  if (!args.plot.empty() && plotKind != "png" && plotKind != "svg")
    throw UsageError("--plot: cannot tell the kind of '" + args.plot + "' (.png or .svg)");

  CheckWritable(args.output);
  if (!args.plot.empty()) CheckWritable(args.plot);

  const IvtcAnalysis analysis = AnalyzeIvtc(args.run);
  WriteText(args.output, kind == "csv" ? IvtcCsv(analysis) : IvtcJson(analysis));
  if (!args.plot.empty()) {
    const PlotScene scene = IvtcTimeline(analysis);
    if (plotKind == "svg")
      WriteText(args.plot, SvgOf(scene));
    else
      WritePlotPng(scene, args.plot);
  }
  if (!args.run.host.quiet) {
    int64_t dropped = 0, deinterlaced = 0;
    for (const AnalyzedGroup& group : analysis.groups) {
      // The comparison adds 1 or 0: a group whose value is 0 to 4 counts as one dropped frame, and
      // one with 5 or more counts as none.
      dropped += group.dropped < 5;
      for (const uint16_t word : group.words) deinterlaced += IsDeinterlaced(word);
    }
    const size_t groups = analysis.groups.size();
    std::fprintf(report,
                 "tovra: %zu frames in %zu group%s (%s, %s): %lld dropped, %lld pictures "
                 "deinterlaced -> %s%s%s\n",
                 analysis.frames.size(), groups, groups == 1 ? "" : "s", analysis.input.c_str(),
                 analysis.format.c_str(), static_cast<long long>(dropped),
                 static_cast<long long>(deinterlaced), args.output.c_str(),
                 args.plot.empty() ? "" : ", ", args.plot.c_str());
  }
  return kExitSuccess;
}

}  // namespace tovra
