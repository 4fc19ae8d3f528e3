/*
 * Declares tovra's subcommands with CLI11, parses the command line once and runs the command that
 * was chosen. The Add...Options helpers bind options by reference to argument structs that live in
 * RunCommandLine, so parsing fills those structs directly. What parsing alone does not deliver,
 * the typed order of -f and -c and the split of KEY=VALUE words, is put together afterwards by
 * CollectChain and CollectCodecOptions, which must run before the command function gets its
 * arguments. Command functions report failure by throwing, and the handlers at the end turn the
 * exception into one line on standard error and an exit code.
 */
#include "tovra/cli_app.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "host/host_error.h"
#include "tovra/analyze_command.h"
#include "tovra/chain.h"
#include "tovra/chain_pipeline.h"
#include "tovra/cli_commands.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_jobs.h"
#include "tovra/cli_segments.h"
#include "tovra/cli_signals.h"
#include "tovra/help_topics.h"
#include "tovra/io/video_format.h"
#include "tovra/io/video_stream.h"

namespace tovra {

namespace {

constexpr const char* kDescription =
    "tovra runs chains of TOVRA video filters (the Filtres_TOVRA.vdf module) on real video.";

// The raw string needs its TEXT delimiter: the examples contain a closing parenthesis followed by
// a quote, which would end a plain raw string in the middle of the text.
constexpr const char* kFooter = R"TEXT(Examples:
  tovra demo
  tovra list
  tovra analyze -i telecined.mkv -o ivtc.csv --plot ivtc.svg
  tovra describe -f "remove frames" -c "Config(3, 1 , 5)"
  tovra configure -i clip.mp4 -f "field shift" --frame 100 --script chain.vcf
  tovra run -i clip.mp4 -f "remove frames" -c "Config(3, 1 , 5)" -o clip.mkv
  tovra run -i capture.avi --script chain.vcf --format xrgb8888 -o cleaned.mkv
  tovra run -i tape.ts -f deinterlace -c "Config(5, 0, \"\")" --jobs 8 -o tape.mkv
  tovra plan -i tape.ts -f deinterlace --segments 32 -o plan.json | parallel -j 8
  tovra join plan.json -o tape.mkv
  ffmpeg -i in.mov -f yuv4mpegpipe - | tovra run -i - -f "remove frames" -o - | ffplay -
  tovra jobs capture.jobs --map 'C:\capture=/srv/capture' --dry-run
More: tovra help chains, tovra help formats, tovra help scripts)TEXT";

// CLI11 keeps references to the fields of host, so the struct has to stay alive until parsing is
// done. default_val writes the default into the bound field at once, so a field with a default is
// set even when its option is not typed.
void AddHostOptions(CLI::App* command, HostArgs& host) {
  command->add_option("--module", host.module, "Filter module file (default: beside tovra)");
  command
      ->add_option("--host-api", host.hostApi,
                   "Host interface version offered to the module (the host works at the lower "
                   "of it and the module's answer); below 12 only the legacy bottom-up 32-bit "
                   "bitmap")
      ->check(CLI::Range(9, 20))
      ->default_val(20);
  // The word list is stored as typed; no check is attached here, so a bad feature name is not
  // caught by the parser.
  command
      ->add_option("--cpu", host.cpu,
                   "Processor features reported to the filters: auto, none, or a list of "
                   "mmx,isse,sse2")
      ->default_val("auto");
  command->add_option("--pitch-pad", host.pitchPad, "Extra bytes at the end of every frame row")
      ->check(CLI::Range(0, 4096))
      ->default_val(0);
  command->add_flag("-q,--quiet", host.quiet, "No progress, summary or warnings");
  command->add_flag("-v,--verbose", host.verbose,
                    "List the script lines that only set VirtualDub options");
}

// Ties the -f and -c options of one command to the storage CLI11 fills. The option pointers belong
// to the command and serve as identities when CollectChain walks the parse order, so the struct
// must not be shared between two commands.
struct ChainOptions {
  CLI::Option* filter = nullptr;
  CLI::Option* config = nullptr;
  std::vector<std::string> filters, configs;
};

// Used by run, preview, plan and configure. With scriptMustExist false, which configure passes, a
// script path that does not exist yet is accepted because that command can create the file.
void AddChainOptions(CLI::App* command, ChainArgs& chain, ChainOptions& options,
                     bool scriptMustExist = true) {
  // expected(1) stops a vector option from swallowing the words that follow its value, and
  // take_all keeps the value of each repeated -f instead of refusing the repetition.
  options.filter = command
                       ->add_option("-f,--filter", options.filters,
                                    "Add a filter: its name (\"Remove Frames v1.0.0\") or a "
                                    "prefix naming one filter (\"remove frames\")")
                       ->expected(1)
                       ->take_all();
  options.config = command
                       ->add_option("-c,--config", options.configs,
                                    "Configure the filter added last: 'Config(3, 1 , 5)'")
                       ->expected(1)
                       ->take_all();
  CLI::Option* script = command->add_option(
      "--script", chain.script,
      scriptMustExist ? "VirtualDub script with filters.Add(...) and instance[N].Config(...) lines"
                      : "VirtualDub script whose filters come first; OK writes the filter's "
                        "lines into it (made when it does not exist)");
  // The check makes a missing script a parse error, reported before a module is loaded or an input
  // opened.
  if (scriptMustExist) script->check(CLI::ExistingFile);
  command->add_flag("--auto-convert", chain.autoConvert,
                    "Convert the pixel format in front of a filter that refuses the one it gets");
}

// -f and -c in the order they were typed.
void CollectChain(const CLI::App* command, const ChainOptions& options, ChainArgs& chain) {
  // The two result lists each keep their own order but not how they interleave, so the parse order
  // is used to merge them. For -f A -c X -f B the order is f, c, f, and the items become (f, A),
  // (c, X), (f, B). BuildLinks depends on this, since a -c configures the filter before it.
  size_t filterIndex = 0, configIndex = 0;
  const auto& filterResults = options.filter->results();
  const auto& configResults = options.config->results();
  for (const CLI::Option* option : command->parse_order()) {
    // The option is recognised by its pointer, and other options in the parse order are passed
    // over. The index checks keep a repeated entry from reading past the results.
    if (option == options.filter && filterIndex < filterResults.size())
      chain.items.emplace_back('f', filterResults[filterIndex++]);
    else if (option == options.config && configIndex < configResults.size())
      chain.items.emplace_back('c', configResults[configIndex++]);
  }
}

// Marks --input as required and returns the option, so that a caller can relax that rule, as run
// does for planned segments.
CLI::Option* AddInputOptions(CLI::App* command, InputArgs& input) {
  CLI::Option* option =
      command
          ->add_option("-i,--input", input.input,
                       "Input: a video file, - for Y4M on standard input, demo:telecine or "
                       "demo:interlaced")
          ->required();
  // Kept as text here; the layout is parsed when the run is set up, and a malformed one becomes a
  // usage error there.
  command->add_option("--raw", input.raw,
                      "The input is headerless raw frames: WxH:FORMAT[:RATE], e.g. "
                      "720x480:yuv420p:30000/1001");
  command->add_option("--frames", input.frames, "Read at most N input frames")
      ->check(CLI::NonNegativeNumber);
  command->add_option("--format", input.format,
                      "Pixel format fed to the chain: " + ChainFormatList() +
                          " (default: the input's own, or the nearest)");
  return option;
}

// The --codec-opt words go into a separate list because they are still unsplit text. A command
// that calls this must pass the same list to CollectCodecOptions after parsing, or the options
// never reach the encoder settings.
void AddEncoderOptions(CLI::App* command, EncoderSettings& encoder,
                       std::vector<std::string>& codecOptions) {
  command->add_option("--codec", encoder.codec,
                      "Video encoder for .mkv/.avi/.mp4: any libavcodec encoder the container "
                      "takes (ffv1, libx264, libx265, prores_ks, ffvhuff, utvideo, ...)");
  command->add_option("--crf", encoder.crf, "Quality for encoders that have it (libx264: 18)");
  command->add_option("--preset", encoder.preset,
                      "Encoder preset for encoders that have one (libx264: medium)");
  // One value per occurrence, as with -f, so a following word is not taken for a second KEY=VALUE.
  command
      ->add_option("--codec-opt", codecOptions,
                   "An encoder option KEY=VALUE (repeat for more), e.g. g=12 or x264-params=...")
      ->expected(1)
      ->take_all();
  command
      ->add_option("--threads", encoder.threads,
                   "Encoder threads (default 0: the encoder's choice)")
      ->check(CLI::Range(0, 256));
}

// "KEY=VALUE" words of --codec-opt.
void CollectCodecOptions(const std::vector<std::string>& words, EncoderSettings& encoder) {
  for (const std::string& word : words) {
    // The split is at the first equals sign, so a value may hold more of them:
    // x264-params=keyint=12 gives the key x264-params and the value keyint=12.
    const size_t equals = word.find('=');
    // A word without an equals sign or with an empty key is refused. An empty value passes: tune=
    // gives the key tune and an empty string.
    if (equals == std::string::npos || equals == 0)
      throw UsageError("--codec-opt wants KEY=VALUE, not '" + word + "'");
    encoder.options.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }
}

// FFmpeg packs a library version into one integer, which the AV_VERSION macros take apart:
// 0x010203 reads as 1.2.3. The numbers come from function calls, so they describe the libraries
// actually loaded, not the headers used to build.
std::string VersionText() {
  auto version = [](unsigned number) {
    return std::to_string(AV_VERSION_MAJOR(number)) + "." +
           std::to_string(AV_VERSION_MINOR(number)) + "." +
           std::to_string(AV_VERSION_MICRO(number));
  };
  return std::string("tovra ") + TOVRA_VERSION + " (libavformat " + version(avformat_version()) +
         ", libavcodec " + version(avcodec_version()) + ")";
}

// Without a topic it prints the list of topics and succeeds; an unknown topic is a usage error, so
// it ends with the usage exit code.
int HelpCommand(const std::string& topic, FILE* out) {
  if (topic.empty()) {
    std::fputs(HelpTopicList().c_str(), out);
    return kExitSuccess;
  }
  const HelpTopic* found = FindHelpTopic(topic);
  if (!found) throw UsageError("no help topic '" + topic + "' (chains, formats, scripts or jobs)");
  // Written by length, so the text need not end in a null character.
  std::fwrite(found->text.data(), 1, found->text.size(), out);
  return kExitSuccess;
}

// Gives the parsed subcommand with a leading space, or an empty string when none was recognised.
// That lets the messages use one pattern, "tovra%s --help", which becomes "tovra run --help" or
// "tovra --help".
std::string CommandName(const CLI::App& app) {
  for (const CLI::App* command : app.get_subcommands()) return " " + command->get_name();
  return "";
}

}  // namespace

// The argument structs below are locals bound into the parser, so their declarations must stay in
// this scope and ahead of the parse call. The return value is the process exit code.
int RunCommandLine(int argc, char** argv) {
  // FFmpeg's own lines stay quiet: tovra says what went wrong in one line of its own, with
  // what the demuxer logged (see DecoderSource).
  av_log_set_level(AV_LOG_QUIET);
  CLI::App app{kDescription, "tovra"};
  app.footer(kFooter);
  // Exactly one subcommand has to be given, which is what allows the dispatch below to treat demo
  // as the remaining case.
  app.require_subcommand(1);
  app.set_version_flag("--version", VersionText(), "Print the version of tovra and exit");

  HostArgs listHost;
  CLI::App* list = app.add_subcommand("list", "One line per filter: index, name, description");
  AddHostOptions(list, listHost);

  DescribeArgs describe;
  CLI::App* describeCommand =
      app.add_subcommand("describe", "Print a filter's settings line and script line");
  AddHostOptions(describeCommand, describe.host);
  describeCommand->add_option("-f,--filter", describe.filter, "The filter")->required();
  describeCommand->add_option("-i,--input", describe.input,
                              "Also describe this input: size, format, rate and field order");
  describeCommand->add_option("-c,--config", describe.calls, "Config call(s) to apply first")
      ->expected(1)
      ->take_all();

  RunArgs run;
  ChainOptions runChain;
  CLI::App* runCommand = app.add_subcommand("run", "Run a filter chain over a video");
  // A planned segment takes its input, chain and output from the plan.
  AddInputOptions(runCommand, run.input)->required(false);
  runCommand->add_option("-o,--output", run.output,
                         "Output: .y4m, .raw/.yuv/.rgb, .mkv/.avi (FFV1), .mp4 (H.264), - or "
                         "null; see --codec. .mkv, .mp4 and .avi keep the input's sound in sync "
                         "(and .mkv its subtitles); Y4M and raw outputs carry no sound");
  // Zero and negative counts are refused by the range, so leaving the option out is how automatic
  // segmentation is asked for.
  runCommand
      ->add_option("--jobs", run.jobs,
                   "Run the input in this many segments at once and join them (default: one "
                   "per processor, as memory allows, for long inputs)")
      ->check(CLI::Range(1, 1024));
  // Filled alongside run rather than by a separate subcommand. Which of the two structs is used is
  // decided after parsing, by whether --plan or --segment was given.
  SegmentArgs segment;
  runCommand->add_option("--plan", segment.plan, "Run one segment of this plan (see tovra plan)")
      ->check(CLI::ExistingFile);
  runCommand->add_option("--segment", segment.segment, "The segment of --plan to run")
      ->check(CLI::NonNegativeNumber);
  // An empty group name hides an option from the help text while it still parses. This flag also
  // silences the interruption message at the end of this function.
  runCommand->add_flag("--report-progress", segment.reportProgress)->group("");
  runCommand->add_option("--decoder-threads", segment.decoderThreads)
      ->check(CLI::Range(0, 256))
      ->group("");
  AddChainOptions(runCommand, run.chain, runChain);
  std::vector<std::string> codecOptions;
  AddEncoderOptions(runCommand, run.encoder, codecOptions);
  runCommand
      ->add_option("--field-order", run.fieldOrder,
                   "Field order the output declares (default: progressive after a deinterlacer, "
                   "else the input's)")
      ->check(CLI::IsMember({"tff", "bff", "progressive"}));
  // Takes part in the sound decision together with --audio; both are handed on as typed, and any
  // clash between them is judged when the run is set up.
  runCommand->add_flag("--no-audio", run.noAudio, "Leave the sound out of the output");
  runCommand
      ->add_option("--audio", run.audio,
                   "Take the sound from this file instead (e.g. the original capture of a Y4M "
                   "or raw input), in sync from its first video frame")
      ->check(CLI::ExistingFile);
  runCommand->add_option("--preview", run.preview, "Also write a before/after PNG of one frame");
  runCommand->add_option("--preview-frame", run.previewFrame, "Output frame of the preview")
      ->check(CLI::NonNegativeNumber);
  AddHostOptions(runCommand, run.host);

  // Preview reuses RunArgs, but its -o is bound to the preview field. The output field stays
  // empty, so no video file is named by this command.
  RunArgs preview;
  ChainOptions previewChain;
  CLI::App* previewCommand =
      app.add_subcommand("preview", "Write one frame before and after the chain, side by side");
  AddInputOptions(previewCommand, preview.input);
  AddChainOptions(previewCommand, preview.chain, previewChain);
  previewCommand->add_option("--frame", preview.previewFrame, "Output frame to show")
      ->check(CLI::NonNegativeNumber)
      ->default_val(0);
  previewCommand->add_option("-o,--output", preview.preview, "The PNG file")->required();
  AddHostOptions(previewCommand, preview.host);

  ConfigureArgs configure;
  ChainOptions configureChain;
  CLI::App* configureCommand = app.add_subcommand(
      "configure",
      "Open a filter's dialog over the clip, with a live preview; OK prints its script line");
  AddInputOptions(configureCommand, configure.input);
  AddChainOptions(configureCommand, configure.chain, configureChain, false);
  configureCommand->add_option("--frame", configure.frame, "Output frame the preview shows first")
      ->check(CLI::NonNegativeNumber)
      ->default_val(0);
  AddHostOptions(configureCommand, configure.host);

  DemoArgs demo;
  CLI::App* demoCommand = app.add_subcommand(
      "demo", "Run the showcase chain on demo:telecine: writes demo.mkv and demo.png");
  AddHostOptions(demoCommand, demo.host);
  demoCommand->add_option("-o,--output", demo.output, "The video file")->default_val("demo.mkv");
  demoCommand->add_option("--preview", demo.preview, "The preview PNG")->default_val("demo.png");
  demoCommand->add_option("--frames", demo.frames, "Demo length in frames (default 300)")
      ->check(CLI::NonNegativeNumber);
  // The default of 42 is stored in the field without counting as a typed option. The pointer is
  // kept so that the count can later tell a typed 42 from the default one.
  CLI::Option* demoPreviewFrame =
      demoCommand
          ->add_option("--preview-frame", demo.previewFrame,
                       "Output frame of the preview (default 42, or the last of a shorter demo)")
          ->check(CLI::NonNegativeNumber)
          ->default_val(42);

  // The plan holds a complete RunArgs and is filled through the same helpers as run, so input,
  // chain and encoder options are spelled alike in both commands.
  PlanArgs plan;
  ChainOptions planChain;
  std::vector<std::string> planCodecOptions;
  CLI::App* planCommand = app.add_subcommand(
      "plan", "Cut a run into segments for many machines: writes the plan, prints the job list");
  AddInputOptions(planCommand, plan.run.input);
  AddChainOptions(planCommand, plan.run.chain, planChain);
  planCommand->add_option("--segments", plan.segments, "How many segments")
      ->required()
      ->check(CLI::Range(1, 100000));
  planCommand->add_option("-o,--output", plan.plan, "The plan file (plan.json)")->required();
  planCommand
      ->add_option("--segment-kind", plan.segmentKind,
                   "The files the segments are written to: mkv, avi, mp4, y4m or raw")
      ->default_val("mkv");
  AddEncoderOptions(planCommand, plan.run.encoder, planCodecOptions);
  planCommand->add_option("--field-order", plan.run.fieldOrder, "Field order the output declares")
      ->check(CLI::IsMember({"tff", "bff", "progressive"}));
  planCommand->add_flag("--no-audio", plan.run.noAudio, "Leave the sound out of the joined file");
  planCommand->add_option("--audio", plan.run.audio, "Take the sound from this file")
      ->check(CLI::ExistingFile);
  AddHostOptions(planCommand, plan.run.host);

  // Join binds just the quiet flag of its host settings, so the module, processor and pitch
  // options are not accepted here.
  JoinArgs join;
  CLI::App* joinCommand = app.add_subcommand(
      "join", "Check that every segment of a plan is complete and join them into one file");
  joinCommand->add_option("plan", join.plan, "The plan file")->required()->check(CLI::ExistingFile);
  joinCommand->add_option("-o,--output", join.output, "The joined file")->required();
  joinCommand->add_flag("-q,--quiet", join.host.quiet, "No summary or notes");

  JobsArgs jobs;
  std::vector<std::string> jobsCodecOptions;
  CLI::App* jobsCommand = app.add_subcommand(
      "jobs", "Run the waiting jobs of a VirtualDub job list, each with its input and output");
  jobsCommand->add_option("list", jobs.list, "The job list (.jobs)")
      ->required()
      ->check(CLI::ExistingFile);
  jobsCommand->add_flag("--all", jobs.all, "Run every job, whatever its state");
  jobsCommand->add_flag("--dry-run", jobs.dryRun, "Say what would run and run nothing");
  // Each --map takes one word, so a folder pair can be followed by other arguments without those
  // being read as further pairs.
  jobsCommand
      ->add_option("--map", jobs.maps,
                   "Where a Windows folder of the job list is here: 'C:\\capture=/srv/capture' "
                   "(repeat for more)")
      ->expected(1)
      ->take_all();
  jobsCommand->add_option("-o,--output", jobs.extension,
                          "Write the outputs with this extension instead of .avi (mkv, mp4, "
                          "y4m, ...), or null to write nothing");
  // These encoder settings are shared by the whole job list; they are passed to JobsCommand once,
  // not per job.
  AddEncoderOptions(jobsCommand, jobs.encoder, jobsCodecOptions);
  AddHostOptions(jobsCommand, jobs.host);

  AnalyzeArgs analyze;
  CLI::App* analyzeCommand = app.add_subcommand(
      "analyze", "Write IVTC's measurements, flags and decisions per frame, and plot them");
  AddInputOptions(analyzeCommand, analyze.run.input);
  analyzeCommand
      ->add_option("-c,--config", analyze.run.configCalls, "IVTC's settings: 'Config(...)'")
      ->expected(1)
      ->take_all();
  analyzeCommand
      ->add_option("-o,--output", analyze.output,
                   "The measurements: .csv (a row per frame) or .json (frames and groups)")
      ->required();
  analyzeCommand->add_option("--plot", analyze.plot,
                             "Also draw a timeline: .png or .svg (field differences, comb "
                             "totals, dropped and deinterlaced frames)");
  // Analyze offers the processor and quiet options by hand instead of calling AddHostOptions, so
  // the other host settings keep the initial values of their struct.
  analyzeCommand
      ->add_option("--cpu", analyze.run.host.cpu,
                   "Processor features reported to IVTC: auto, none, or a list of mmx,isse,sse2")
      ->default_val("auto");
  analyzeCommand->add_flag("-q,--quiet", analyze.run.host.quiet, "No progress or summary");

  std::string helpTopic;
  CLI::App* helpCommand =
      app.add_subcommand("help", "Explain chains, formats, scripts or jobs: tovra help TOPIC");
  helpCommand->add_option("topic", helpTopic, "chains, formats, scripts or jobs");

  // CLI11 reports help and version requests as exceptions too. Those types derive from ParseError,
  // so their handlers must come first; otherwise asking for help would be printed as a mistake and
  // end with the usage exit code.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    // The message is printed here rather than through app.exit so that it has the same one-line
    // form as the later errors and uses the usage exit code in place of CLI11's own codes.
    std::fprintf(stderr, "tovra: %s; see 'tovra%s --help'\n", error.what(),
                 CommandName(app).c_str());
    return kExitUsage;
  }

  // Installed after parsing and before dispatch, so a stop signal is caught from the start of the
  // command, while help, version and parse errors have already returned.
  InstallStopHandlers();
  // Taken before the try block because the handlers below need the command name after the
  // exception has left that block.
  const std::string help = CommandName(app);
  try {
    if (app.got_subcommand(helpCommand)) return HelpCommand(helpTopic, stdout);
    if (app.got_subcommand(analyzeCommand)) return AnalyzeCommand(analyze, stderr);
    if (app.got_subcommand(list)) return ListCommand(listHost, stdout);
    if (app.got_subcommand(describeCommand)) return DescribeCommand(describe, stdout);
    if (app.got_subcommand(runCommand)) {
      // The chain has to be collected before the plan check below, which looks at chain.items to
      // find out whether -f or -c was typed.
      CollectChain(runCommand, runChain, run.chain);
      CollectCodecOptions(codecOptions, run.encoder);
      // Segment numbers start at 0, so a negative number stands for "not given". Either option
      // alone enters this branch and is then refused: --segment 0 without --plan is an error, not
      // a normal run.
      if (!segment.plan.empty() || segment.segment >= 0) {
        if (segment.plan.empty() || segment.segment < 0)
          throw UsageError("--plan and --segment go together");
        if (!run.input.input.empty() || !run.output.empty() || !run.chain.items.empty() ||
            !run.chain.script.empty())
          throw UsageError("a planned segment takes its input, chain and output from the plan");
        // Host options are still taken from the command line for a planned segment, since they are
        // not among the things refused above.
        segment.host = run.host;
        return RunSegmentCommand(segment);
      }
      // Replaces the parser's own required check, which was lifted so that a planned segment can
      // go without --input and --output.
      if (run.input.input.empty()) throw UsageError("--input is required");
      if (run.output.empty()) throw UsageError("--output is required");
      return RunCommand(run);
    }
    if (app.got_subcommand(planCommand)) {
      CollectChain(planCommand, planChain, plan.run.chain);
      CollectCodecOptions(planCodecOptions, plan.run.encoder);
      return PlanCommand(plan, stdout);
    }
    if (app.got_subcommand(joinCommand)) return JoinCommand(join);
    if (app.got_subcommand(previewCommand)) {
      CollectChain(previewCommand, previewChain, preview.chain);
      return PreviewCommand(preview);
    }
    if (app.got_subcommand(jobsCommand)) {
      CollectCodecOptions(jobsCodecOptions, jobs.encoder);
      return JobsCommand(jobs, stdout);
    }
    if (app.got_subcommand(configureCommand)) {
      CollectChain(configureCommand, configureChain, configure.chain);
      return ConfigureCommand(configure, stdout);
    }
    // Reached when no other subcommand matched, which leaves demo. The flag tells DemoCommand
    // whether the preview frame may be moved to fit a shorter output.
    demo.previewFrameGiven = demoPreviewFrame->count() > 0;
    return DemoCommand(demo, stdout);
  } catch (const UsageError& error) {
    // Usage and configuration errors end with the usage exit code and point to the command's help.
    // Chain errors and other exceptions end with the failure code and no such pointer, since
    // retyping the command would not mend them.
    std::fprintf(stderr, "tovra: %s; see 'tovra%s --help'\n", error.what(), help.c_str());
    return kExitUsage;
  } catch (const ConfigError& error) {
    std::fprintf(stderr, "tovra: %s: %s; see 'tovra%s --help'\n", error.filter().c_str(),
                 error.what(), help.c_str());
    return kExitUsage;
  } catch (const ChainError& error) {
    std::fprintf(stderr, "tovra: %s: %s\n", error.filter().c_str(), error.what());
    return kExitFailure;
  } catch (const Interrupted&) {
    // A worker stopped with its run says nothing: the run speaks for it.
    if (!segment.reportProgress)
      std::fprintf(stderr, "tovra: interrupted; no output was left behind\n");
    return kExitInterrupted;
  } catch (const std::exception& error) {
    // The general handler stands last; placed earlier it would also catch the specific types that
    // derive from std::exception and lose their exit codes.
    std::fprintf(stderr, "tovra: %s\n", error.what());
    return kExitFailure;
  }
}

}  // namespace tovra
