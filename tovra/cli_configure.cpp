// tovra configure: one filter's dialog over the clip, drawn with Qt, with the preview window
// running the chain on the frame shown. OK prints the filter's script line and, with --script,
// writes it into the script; Cancel leaves everything as it was.
#include "tovra/cli_configure.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/hosted_dialogs.h"
#include "qt/preview_window.h"
#include "qt/qt_dialog_services.h"
#include "qt/template_dialog.h"
#include "tovra/chain_pipeline.h"
#include "tovra/cli_commands.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_filter_names.h"
#include "tovra/io/frame_selection.h"
#include "tovra/io/png_preview.h"
#include "tovra/io/video_file.h"
#include "tovra/io/video_format.h"
#include "tovra/io/video_input.h"
#include "tovra/script_edit.h"

namespace tovra {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// A platform named outright (offscreen, for instance) needs no display.
bool HasDisplay() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw UsageError("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  OutputFile file(path);
  file.Write(text.data(), text.size());
  file.Commit();
}

// Where the filter being configured sits: a filter of the script, or the last -f.
struct Target {
  size_t link = 0;
  std::optional<size_t> scriptFilter;  // its index among the script's filters
};

RgbPicture PictureOf(const Frame& frame, ColorInfo color) {
  RgbImage image = RgbOf(frame, color);
  return {image.width, image.height, std::move(image.pixels)};
}

}  // namespace

int ConfigureWithDialogs(const ConfigureArgs& args, FILE* out) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "tovra: configure opens a dialog and needs a display (DISPLAY or "
                 "WAYLAND_DISPLAY is not set)\n");
    return kExitFailure;
  }
  if (args.input.input.empty()) throw UsageError("no input (-i)");
  if (args.input.input == "-")
    throw UsageError("configure reads the clip again for every preview: give a file, not -");
  size_t filters = 0;
  for (const auto& item : args.chain.items) filters += item.first == 'f' ? 1 : 0;
  if (filters == 0) throw UsageError("no filter to configure (-f NAME)");
  const std::string& scriptPath = args.chain.script;
  const bool scriptExists = !scriptPath.empty() && std::filesystem::exists(scriptPath);
  if (!scriptPath.empty() && filters > 1)
    throw UsageError(
        "with --script the chain in front of the filter comes from the script: give "
        "one -f");
  std::optional<RawLayout> raw;
  if (!args.input.raw.empty()) {
    std::string why;
    raw = ParseRawLayout(args.input.raw, &why);
    if (!raw) throw UsageError(why);
  }
  std::optional<int32_t> format;
  if (!args.input.format.empty()) {
    format = ChainFormatFromName(args.input.format);
    if (!format)
      throw UsageError("--format: unknown format '" + args.input.format + "' (one of " +
                       ChainFormatList() + ")");
  }
  if (args.host.hostApi < 12) format = XRGB8888;

  HostSession session = OpenHostSession(args.host);
  ChainArgs chainArgs = args.chain;
  if (!scriptExists) chainArgs.script.clear();
  ScriptChain script;
  std::vector<ChainLink> links = BuildLinks(*session.module, chainArgs, args.host, script);
  Target target{links.size() - 1, std::nullopt};
  // One -f naming a filter the script has already: that one is configured, in its place.
  if (scriptExists) {
    const FilterDefinition* wanted = links.back().definition;
    size_t link = 0;
    std::optional<Target> found;
    for (size_t i = 0; i < script.filters.size(); ++i) {
      if (!script.filters[i].enabled) continue;
      if (links[link].definition == wanted) found = Target{link, i};
      ++link;
    }
    if (found) {
      for (const ConfigCall& call : links.back().configCalls)
        links[found->link].configCalls.push_back(call);
      links.pop_back();
      target = *found;
    }
  }
  const FilterDefinition& definition = *links[target.link].definition;
  const std::string filterName = definition.name != nullptr ? definition.name : "";
  if (definition.configure == nullptr)
    throw UsageError(filterName + " has no configuration dialog");

  const FrameSpacing spacing = SpacingFor(args.host);
  auto openSource = [&] {
    std::unique_ptr<VideoSource> source =
        OpenInput(InputOptions{args.input.input, raw, format, args.input.frames, spacing});
    if (!script.subset.empty() || script.range)
      source = SelectFrames(std::move(source),
                            ScriptStretches(script, source->info(), args.chain.script));
    return source;
  };
  const StreamInfo info = openSource()->info();
  StreamFormat chainInput;
  chainInput.format = info.format;
  chainInput.width = info.width;
  chainInput.height = info.height;
  chainInput.frameRateNumerator = info.rate.num;
  chainInput.frameRateDenominator = info.rate.den;
  chainInput.frameCount = info.frameCount;
  const ColorInfo color{info.colorSpace, info.colorRange};

  // Everything that can be refused has been: only now is there a window system to open.
  // A program that has its own application object already (a test) keeps it.
  static int argc = 1;
  static char name[] = "tovra";
  static char* argv[] = {name, nullptr};
  std::optional<QApplication> application;
  if (QApplication::instance() == nullptr) application.emplace(argc, argv);
  QtDialogServices services;
  FilterChain* chain = nullptr;
  // Every redraw runs the chain from the clip's start, so that filters with history see the
  // frames before the one shown.
  auto render = [&](int64_t frame, bool) {
    PreviewPictures pictures;
    try {
      chain->Describe(chainInput, spacing, args.chain.autoConvert);
      std::unique_ptr<VideoSource> source = openSource();
      chain->Start();
      PipelineOptions options;
      options.captureFrame = frame;
      options.stopAfterCapture = true;
      options.color = color;
      PipelineResult result;
      try {
        result = RunPipeline(*source, *chain, nullptr, options);
      } catch (...) {
        chain->End();
        throw;
      }
      chain->End();
      if (!result.capturedAfter || !result.capturedBefore) {
        pictures.problem = "Frame " + std::to_string(frame) + " is past the end: the chain gives " +
                           std::to_string(result.framesOut) + " frames.";
        return pictures;
      }
      pictures.before = PictureOf(*result.capturedBefore, color);
      pictures.after = PictureOf(*result.capturedAfter, color);
    } catch (const ChainError& error) {
      pictures.problem = error.filter() + ": " + error.what();
    } catch (const std::exception& error) {
      pictures.problem = error.what();
    }
    return pictures;
  };
  PreviewWindow preview(services, render, -1, args.frame);
  links[target.link].preview = &preview;
  FilterChain filterChain(*session.host, links);
  chain = &filterChain;
  chain->Describe(chainInput, spacing, args.chain.autoConvert);
  preview.SetFrameCount(chain->output().frameCount);

  // A dialog without a "Show Preview" button of its own shows the clip from the start.
  services.SetOpenedHandler([&preview](TemplateDialog& dialog) {
    if (!HasShowPreviewButton(dialog.shape())) preview.togglePreview(dialog.Handle());
  });
  HostedDesktop desktop(services);
  HostedFilter& filter = chain->filter(target.link);
  const bool accepted = filter.Configure(desktop.Handle()) == 0;
  preview.hide();
  if (!accepted) {
    if (!args.host.quiet) std::fprintf(stderr, "tovra: cancelled; nothing was changed\n");
    return kExitSuccess;
  }
  const std::string line = filter.ScriptLine();
  std::fprintf(out, "%s\n", line.c_str());
  if (!scriptPath.empty()) {
    const std::string before = scriptExists ? ReadWholeFile(scriptPath) : std::string();
    const std::string after = target.scriptFilter
                                  ? ReplaceFilterConfig(before, script, *target.scriptFilter, line)
                                  : AppendFilter(before, script, filterName, line);
    WriteWholeFile(scriptPath, after);
    if (!args.host.quiet)
      std::fprintf(stderr, "tovra: %s: %s %s\n", scriptPath.c_str(),
                   target.scriptFilter ? "updated" : "added", filterName.c_str());
  }
  return kExitSuccess;
}

}  // namespace tovra
