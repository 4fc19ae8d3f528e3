/*
 * Carries out the commands that load the filter module and run, describe or preview a chain. Run,
 * preview, demo and segment work each fill a Job and hand it to Execute, which builds the chain,
 * opens the input, describes the chain for that input, opens the output and drives the pipeline
 * between them. DescribeRun repeats the first part of that path without producing video, to find
 * out whether a run can be cut into segments. The order inside Execute matters: the chain's output
 * shape is known after Describe, and the output file, progress estimate and preview frame are
 * derived from it.
 */
#include "tovra/cli_commands.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/frame_records.h"
#include "tovra/chain.h"
#include "tovra/chain_pipeline.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_filter_names.h"
#include "tovra/cli_progress.h"
#include "tovra/cli_script.h"
#include "tovra/cli_segments.h"
#include "tovra/cli_signals.h"
#include "tovra/cli_sound.h"
#include "tovra/every_nth_sink.h"
#include "tovra/field_order.h"
#include "tovra/io/frame_selection.h"
#include "tovra/io/png_preview.h"
#include "tovra/io/video_input.h"
#include "tovra/io/video_output.h"
#include "tovra/script_frame_rate.h"
#include "tovra/segment_reach.h"

namespace tovra {

namespace {

// Null text gives an empty string. Without a newline, find returns npos and substr then keeps the
// whole text.
std::string FirstLine(const char* text) {
  const std::string all = text ? text : "";
  return all.substr(0, all.find('\n'));
}

// Formats that the chain can be fed are shown by their chain names; others fall back to the
// general format name, so any input can be printed.
std::string ShapeText(int32_t width, int32_t height, int32_t format) {
  return std::to_string(width) + "x" + std::to_string(height) + " " +
         (IsChainFormat(format) ? ChainFormatName(format) : FormatName(format));
}

std::string RateOf(const StreamFormat& stream) {
  return RateText({stream.frameRateNumerator, stream.frameRateDenominator});
}

// Output frames per input frame when the rate goes from `from` to `to`; 0 when unknown.
double RateRatio(Rational from, Rational to) {
  // From 30000/1001 to 24000/1001 the ratio is 24000 * 1001 / (1001 * 30000) = 0.8. The two tests
  // keep the divisor from being zero, and working in doubles keeps the products from overflowing
  // an integer.
  if (from.num == 0 || to.den == 0) return 0;
  return static_cast<double>(to.num) * from.den / (static_cast<double>(to.den) * from.num);
}

// Warnings and notes go to standard error because standard output may be carrying the video
// itself.
void Warn(const HostArgs& host, const std::string& message) {
  if (!host.quiet) std::fprintf(stderr, "tovra: warning: %s\n", message.c_str());
}

void Note(const HostArgs& host, const std::string& message) {
  if (!host.quiet) std::fprintf(stderr, "tovra: %s\n", message.c_str());
}

}  // namespace

// Builds the chain in order: enabled script filters first, then the -f and -c items. The parsed
// script is handed back through the last parameter because the caller still needs its edit list,
// selection and frame rate; without a script it is left as it came in.
std::vector<ChainLink> BuildLinks(const FilterModule& module, const ChainArgs& args,
                                  const HostArgs& host, ScriptChain& script) {
  const std::vector<const FilterDefinition*> definitions = module.Definitions();
  std::vector<ChainLink> links;
  if (!args.script.empty()) {
    // A script already held in memory is parsed in place of the file. The path and first line
    // number are passed along so that messages still name a position in the original script.
    script = args.scriptText
                 ? ParseVirtualDubScript(*args.scriptText, args.script, args.scriptFirstLine)
                 : ReadVirtualDubScript(args.script);
    for (const std::string& warning : script.warnings) Warn(host, warning);
    if (!script.ignored.empty()) {
      const size_t count = script.ignored.size();
      Note(host, "ignored " + std::to_string(count) +
                     (count == 1 ? " line that only sets" : " lines that only set") +
                     " VirtualDub options" + (host.verbose ? ":" : "; -v lists them"));
      if (host.verbose)
        for (const std::string& line : script.ignored) Note(host, "  " + line);
    }
    for (const ScriptFilter& filter : script.filters) {
      if (!filter.enabled) continue;
      ChainLink link;
      // Filters that come from a script ask for the conversion to 32-bit RGB that VirtualDub makes
      // in front of a filter that refuses its input. Filters added with -f do not set this.
      link.convertToRgb = true;
      try {
        // The name error is caught and thrown again with the script path and line in front, since
        // the bare message would not show which filters.Add is meant.
        link.definition = ResolveFilterName(definitions, filter.name);
      } catch (const UsageError& error) {
        throw UsageError(args.script + ":" + std::to_string(filter.line) + ": " + error.what());
      }
      for (const ScriptFilter::Call& call : filter.calls)
        link.configCalls.push_back({call.text, args.script + ":" + std::to_string(call.line)});
      if (filter.clip) {
        const ScriptClip& c = *filter.clip;
        link.clip =
            ChainLink::Clip{c.left,   c.top,     c.right,
                            c.bottom, c.precise, args.script + ":" + std::to_string(c.line)};
      }
      links.push_back(std::move(link));
    }
  }
  // Each -f starts a new link and each -c goes to the newest one. After a script, a leading -c
  // therefore configures the last enabled script filter; it is refused only when there is no link
  // at all.
  for (const auto& [kind, text] : args.items) {
    if (kind == 'f') {
      links.push_back({ResolveFilterName(definitions, text), {}});
    } else {
      if (links.empty()) throw UsageError("-c '" + text + "' comes before any -f filter");
      // The location is left empty because the call came from the command line and has no script
      // line to point to.
      links.back().configCalls.push_back({ConfigCallText(text), ""});
    }
  }
  return links;
}

// Works out which source frames the script selects. The edit list gives the timeline, and the
// selection is then cut out of that timeline, so its positions count frames after editing, not
// frames of the file.
std::vector<FrameStretch> ScriptStretches(const ScriptChain& script, const StreamInfo& source,
                                          const std::string& name) {
  std::vector<FrameStretch> stretches = script.subset;
  // With no edit list the timeline is a single stretch from frame 0 with length -1, which means up
  // to the end.
  if (stretches.empty()) stretches.push_back({0, -1});
  if (!script.range) return stretches;
  const ScriptRange& range = *script.range;
  // A selection given in frames needs no rate, so it is cut straight away and works with a source
  // of unknown length.
  if (range.inFrames) return CutTimeline(stretches, range.first, range.second);
  // Milliseconds to the nearest frame.
  const int64_t num = source.rate.num, den = source.rate.den;
  // Adding den * 500 before the division rounds to the nearest frame. At 30000/1001, 1000 ms gives
  // (30000000 + 500500) / 1001000 = 30, and the true value is about 29.97.
  auto frames = [&](int64_t ms) { return (ms * num + den * 500) / (den * 1000); };
  const int64_t first = frames(range.first);
  int64_t end = -1;
  // In milliseconds the second value is a distance back from the end, not a position. At 25 fps
  // with 300 frames, a range of 1000 and 2000 ms gives first = 25 and end = 300 - 50 = 250. Zero
  // leaves end at -1, up to the end of the timeline.
  if (range.second > 0) {
    int64_t total = 0;
    if (script.subset.empty()) {
      total = source.frameCount;
    } else {
      for (const FrameStretch& stretch : script.subset) total += stretch.length;
    }
    // Counting back from the end needs a total, so a source that does not tell its length cannot
    // be used with such a selection.
    if (total < 0)
      throw UsageError(name + ":" + std::to_string(range.line) +
                       ": the selection ends a time before the end of a source whose length is "
                       "not known");
    // When the two trims overlap, the end is held at the start, so the selection becomes empty
    // instead of running backwards.
    end = std::max(first, total - frames(range.second));
  }
  return CutTimeline(stretches, first, end);
}

namespace {

// An empty result means that no format was asked for and the input may choose. A name that is not
// known is a usage error that lists the accepted ones.
std::optional<int32_t> ChainFormatArg(const std::string& text, const HostArgs& host) {
  std::optional<int32_t> format;
  if (!text.empty()) {
    format = ChainFormatFromName(text);
    if (!format)
      throw UsageError("--format: unknown format '" + text + "' (one of " + ChainFormatList() +
                       ")");
  }
  // Below interface version 12 the format is forced even when none was typed, so the input is
  // converted on opening. A typed format other than xrgb8888 is refused rather than silently
  // replaced.
  if (host.hostApi < 12) {
    // An old host has nothing but its 32-bit bitmap.
    if (format && *format != XRGB8888)
      throw UsageError("--host-api " + std::to_string(host.hostApi) +
                       " offers only xrgb8888 frames (--format " + text + ")");
    format = XRGB8888;
  }
  return format;
}

// The settings of one pass through Execute, whichever command asked for it. The initial values
// describe an ordinary run over the whole input; RunSegmentWork is what changes the segment
// fields.
struct Job {
  HostArgs host;
  ChainArgs chain;
  InputArgs input;
  std::string output;
  EncoderSettings encoder;
  std::string fieldOrder;
  std::string audio;
  bool noAudio = false;
  std::string preview;
  // Empty means that no preview is wanted. Execute tests this field, not the file name, when it
  // decides whether to capture a frame.
  std::optional<int64_t> previewFrame;
  // The preview frame is only a default: a shorter output shows its last frame instead.
  bool previewFrameIsDefault = false;
  bool previewOnly = false;
  FILE* report = stderr;
  // A segment of a planned run: the input from a frame on, a pre-roll dropped, a number of
  // frames kept (see PipelineOptions).
  int64_t firstFrame = 0;
  int64_t firstTimestamp = 0;
  int64_t wholeFrames = -1;  // the frame count of the whole input
  int decoderThreads = 0;
  int64_t skipOutputs = 0;
  // A negative value means no limit. Zero or more also makes the count binding: Execute fails when
  // fewer frames are written.
  int64_t keepOutputs = -1;
  std::function<void(int64_t, const Frame&)> inspect;
  std::function<void(int64_t framesOut)> progress;  // instead of the progress line
};

// What a finished run reports back. chainOutput describes the stream after the script's frame
// decimation, so its rate and count can differ from what the chain itself puts out.
struct JobResult {
  PipelineResult pipeline;
  StreamInfo input;
  StreamFormat chainInput;
  StreamFormat chainOutput;
  std::vector<std::string> steps;  // "Remove Frames v1.0.0: Offset : 3 ..." per filter
  std::string sinkKind;
  std::optional<int64_t> previewFrame;  // the output frame shown in the preview
  double seconds = 0;
};

// The named pairs are a filter name and its configuration call, added after the filters of the
// job's own chain. Argument checks that need neither module nor input come first, so a mistyped
// option fails before anything is opened.
JobResult Execute(const Job& job, const std::vector<std::pair<std::string, std::string>>& named) {
  // An empty output is accepted and means that no video is written, as in a preview.
  if (!job.output.empty() && !OutputKindOf(job.output))
    throw UsageError("cannot tell the output format of '" + job.output + "' (" + OutputKindList() +
                     ")");
  if (!job.output.empty() && job.encoder.Given() && !IsEncodedOutput(*OutputKindOf(job.output)))
    throw UsageError(
        "--codec, --crf, --preset, --codec-opt and --threads apply to .mkv, .avi and .mp4 "
        "outputs");
  if (job.input.input.empty()) throw UsageError("no input (-i)");
  const SoundArgs soundArgs{job.input.input, !job.input.raw.empty(), job.audio, job.noAudio};
  if (!job.output.empty()) CheckSoundArgs(soundArgs, job.output);
  std::optional<RawLayout> raw;
  if (!job.input.raw.empty()) {
    std::string why;
    raw = ParseRawLayout(job.input.raw, &why);
    if (!raw) throw UsageError(why);
  }
  const std::optional<int32_t> format = ChainFormatArg(job.input.format, job.host);

  // The chain is built on this session's host. Being declared after the session, the chain is
  // destroyed before it, and that order must be kept.
  HostSession session = OpenHostSession(job.host);
  ScriptChain script;
  std::vector<ChainLink> links = BuildLinks(*session.module, job.chain, job.host, script);
  for (const auto& [name, call] : named) {
    ChainLink link{ResolveFilterName(session.module->Definitions(), name), {}};
    if (!call.empty()) link.configCalls.push_back({call, ""});
    links.push_back(std::move(link));
  }

  FilterChain chain(*session.host, links);

  // The same spacing goes to the input and to Describe, so the rows the source lays out match what
  // the filters are told.
  const FrameSpacing spacing = SpacingFor(job.host);
  InputOptions inputOptions{job.input.input, raw, format, job.input.frames, spacing};
  inputOptions.firstFrame = job.firstFrame;
  inputOptions.firstTimestamp = job.firstTimestamp;
  // The source and the pipeline watch the same stop flag, so a signal can end a run that is
  // waiting in either.
  inputOptions.stop = &StopRequested();
  inputOptions.decoderThreads = job.decoderThreads;
  std::unique_ptr<VideoSource> source = OpenInput(inputOptions);
  // SetFrameRate2 shows the source frames at another rate; the selection is timed at it.
  StreamInfo timeline = source->info();
  // The sound keeps the source's own time.
  const Rational sourceRate = timeline.rate;
  if (script.frameRate.source) timeline.rate = *script.frameRate.source;
  std::optional<std::vector<FrameStretch>> stretches;
  // The selection wraps the source, which from here on delivers just the chosen frames. The
  // stretches are kept because the sound has to be cut in the same places.
  if (!script.subset.empty() || script.range) {
    stretches = ScriptStretches(script, timeline, job.chain.script);
    source = SelectFrames(std::move(source), *stretches);
  }
  // Taken after the wrapping, so the frame count is that of the selection. It is a reference into
  // the source object, which must stay alive as long as it is used.
  const StreamInfo& in = source->info();
  StreamFormat chainInput;
  chainInput.format = in.format;
  chainInput.width = in.width;
  chainInput.height = in.height;
  // The rate comes from the timeline, not from the input, because the script may have replaced the
  // source rate.
  chainInput.frameRateNumerator = timeline.rate.num;
  chainInput.frameRateDenominator = timeline.rate.den;
  chainInput.frameCount = in.frameCount;
  // A segment's chain is planned for the whole input, as the single run's is.
  if (job.wholeFrames >= 0) chainInput.frameCount = job.wholeFrames;
  // From here the chain knows its steps and its output format; the code below reads both, so it
  // cannot move ahead of this call.
  chain.Describe(chainInput, spacing, job.chain.autoConvert);
  // Conversions made for script filters are announced, since nobody asked for them on the command
  // line. With --auto-convert they were requested and the note is left out.
  if (!job.chain.autoConvert) {
    std::string converted;
    for (const ChainStep& step : chain.steps())
      if (step.conversion) converted += (converted.empty() ? "" : ", ") + chain.name(step.filter);
    if (!converted.empty())
      Note(job.host,
           "converting to 32-bit RGB, as VirtualDub does, in front of the filters "
           "that refuse their input: " +
               converted);
  }

  // The script's rate settings are applied to what the chain puts out. The plan holds the rate to
  // declare and keepEvery, the step at which chain frames are written; with 2, every second one
  // reaches the file.
  const OutputRatePlan ratePlan = PlanOutputRate(
      script.frameRate, {chain.output().frameRateNumerator, chain.output().frameRateDenominator},
      job.chain.script);
  const int64_t keepEvery = ratePlan.keepEvery;

  JobResult result;
  result.input = in;
  result.chainInput = chainInput;
  result.chainOutput = chain.output();
  result.chainOutput.frameRateNumerator = ratePlan.rate.num;
  result.chainOutput.frameRateDenominator = ratePlan.rate.den;
  result.chainOutput.frameCount = FramesKept(chain.output().frameCount, keepEvery);
  // One line of text per step, conversions and clips included, so the list can be longer than the
  // list of filters.
  for (const ChainStep& step : chain.steps()) {
    if (step.conversion) {
      result.steps.push_back(std::string("convert ") + ChainFormatName(step.input.format) + " to " +
                             ChainFormatName(step.output.format));
    } else if (step.clip) {
      result.steps.push_back("clip to " + std::to_string(step.output.width) + "x" +
                             std::to_string(step.output.height));
    } else {
      result.steps.push_back(step.name + ":" + chain.filter(step.filter).SettingsLine());
    }
  }

  // Starts as a copy of the input so that properties not set below carry over to the output, then
  // takes its shape, rate and length from the chain.
  StreamInfo outInfo = in;
  outInfo.width = chain.output().width;
  outInfo.height = chain.output().height;
  outInfo.format = chain.output().format;
  outInfo.rate = ratePlan.rate;
  // A segment declares its own number of frames. If the whole run gives 3000 and this segment
  // keeps 250, the file is opened for 250.
  outInfo.frameCount = job.keepOutputs >= 0 ? job.keepOutputs : result.chainOutput.frameCount;
  for (const std::string& warning : FieldOrderWarnings(chain, in.interlace))
    Warn(job.host, warning);
  // A typed field order wins over the one derived from the chain. Its name must be known, because
  // the result is dereferenced directly; the command line limits it to tff, bff and progressive.
  outInfo.interlace = job.fieldOrder.empty() ? FieldOrderAfter(chain, in.interlace)
                                             : *FieldOrderFromName(job.fieldOrder);
  std::unique_ptr<VideoSink> sink;
  if (!job.output.empty()) {
    std::vector<std::string> soundNotes;
    std::unique_ptr<AudioStreams> sound =
        OpenSound(soundArgs, job.output, stretches, sourceRate, soundNotes);
    for (const std::string& soundNote : soundNotes) Note(job.host, soundNote);
    std::string note;
    try {
      // The dropping of frames happens in this wrapper, between pipeline and file. The pipeline
      // goes on counting chain frames, which is why preview, progress and totals are converted by
      // keepEvery further down.
      sink = KeepEveryNth(OpenOutput(job.output, outInfo, &note, job.encoder, std::move(sound)),
                          keepEvery);
    } catch (const EncoderSettingsError& error) {
      // A bad encoder setting comes from what was typed, so it is turned into a usage error and
      // ends with that exit code.
      throw UsageError(error.what());
    }
    if (!note.empty()) Note(job.host, note);
    result.sinkKind = sink->Kind();
  }

  result.previewFrame = job.previewFrame;
  // With 40 output frames, a default preview frame of 42 becomes 39. A frame that was asked for
  // explicitly is left alone and fails later if the output is too short. An unknown length also
  // leaves it unchanged.
  if (result.previewFrame && job.previewFrameIsDefault && outInfo.frameCount > 0)
    result.previewFrame = std::min(*result.previewFrame, outInfo.frameCount - 1);

  chain.Start();
  // The progress line is meant for a terminal; when standard error goes to a file or pipe it stays
  // off.
  const bool showProgress = !job.host.quiet && isatty(STDERR_FILENO);
  // A preview stops at its frame, so no total is given for it. Otherwise the total comes from the
  // output's frame count and the input's estimated length scaled by the rate ratio.
  const int64_t expected = job.previewOnly ? -1
                                           : ExpectedFrames(outInfo.frameCount, in.estimatedFrames,
                                                            RateRatio(in.rate, outInfo.rate));
  ProgressMeter meter(showProgress, expected);
  // The capture position counts chain frames, the preview number counts written ones. With
  // keepEvery 2, output frame 10 is chain frame 20.
  PipelineOptions options;
  // A frame past any output stays past it rather than wrapping around.
  if (result.previewFrame)
    options.captureFrame = *result.previewFrame > std::numeric_limits<int64_t>::max() / keepEvery
                               ? std::numeric_limits<int64_t>::max()
                               : *result.previewFrame * keepEvery;
  options.stopAfterCapture = job.previewOnly;
  options.color = ColorInfo{in.colorSpace, in.colorRange};
  // A caller's own progress function gets the chain's raw count, while the progress line shows the
  // count after dropping.
  options.progress = [&](int64_t framesIn, int64_t framesOut) {
    if (job.progress)
      job.progress(framesOut);
    else
      meter.Update(framesIn, FramesKept(framesOut, keepEvery));
  };
  options.stop = &StopRequested();
  options.firstFrame = job.firstFrame;
  options.skipOutputs = job.skipOutputs;
  options.keepOutputs = job.keepOutputs;
  options.inspect = job.inspect;
  // The progress line is cleared before the exception goes on, so that the error message starts on
  // a clean line.
  try {
    result.pipeline = RunPipeline(*source, chain, sink.get(), options);
  } catch (...) {
    meter.Clear();
    throw;
  }
  meter.Clear();
  chain.End();
  // Converted once here, so everything below, including the returned totals, speaks of frames
  // after dropping.
  result.pipeline.framesOut = FramesKept(result.pipeline.framesOut, keepEvery);
  // A preview that cannot be made fails the run before the video is put in place.
  if (result.previewFrame) {
    // No captured result means that the chain ended before reaching the frame, so the message
    // gives the real length.
    if (!result.pipeline.capturedAfter)
      throw std::runtime_error("--frame " + std::to_string(*result.previewFrame) +
                               " is past the end: the chain gives " +
                               std::to_string(result.pipeline.framesOut) + " frames");
    if (!result.pipeline.capturedBefore)
      throw std::runtime_error("the input frame of the preview frame was not kept");
  }
  // A short segment would leave a gap in the joined video, so it is an error, raised before Finish
  // is called on its output.
  if (job.keepOutputs >= 0 && result.pipeline.framesWritten < job.keepOutputs)
    throw std::runtime_error("the segment gave " + std::to_string(result.pipeline.framesWritten) +
                             " of its " + std::to_string(job.keepOutputs) + " frames");
  if (sink) sink->Finish();
  // A whole run that comes out short is still finished and just draws a warning. Segments have
  // been checked above, a preview stops early on purpose, and an unknown length gives nothing to
  // compare with.
  if (job.keepOutputs < 0 && outInfo.frameCount >= 0 && !job.previewOnly &&
      result.pipeline.framesOut < outInfo.frameCount)
    Warn(job.host, "the input ended early: " + std::to_string(result.pipeline.framesOut) + " of " +
                       std::to_string(outInfo.frameCount) + " frames came out");
  if (result.previewFrame)
    WritePreviewPng(job.preview, *result.pipeline.capturedBefore, *result.pipeline.capturedAfter,
                    options.color);
  result.seconds = meter.seconds();
  return result;
}

// The frame rate is shown as 0 when no time was measured, which avoids a division by zero.
std::string Summary(const Job& job, const JobResult& result) {
  const PipelineResult& p = result.pipeline;
  char timing[96];
  std::snprintf(timing, sizeof timing, " in %.2f s (%.0f fps)", result.seconds,
                result.seconds > 0 ? p.framesOut / result.seconds : 0.0);
  std::string text =
      std::to_string(p.framesIn) + " frames in (" + result.input.origin + ", " +
      RateText(result.input.rate) + ", " + FieldOrderText(result.input.interlace) + ") -> " +
      std::to_string(p.framesOut) + " frames out (" +
      ShapeText(result.chainOutput.width, result.chainOutput.height, result.chainOutput.format) +
      ", " + RateOf(result.chainOutput) + ")";
  if (!job.output.empty()) text += " -> " + job.output + " [" + result.sinkKind + "]";
  return text + timing;
}

// Copies what the command line can set and leaves the segment fields at their initial values. The
// preview frame is carried over only with a preview file, because RunArgs holds a frame number
// even when no preview was asked for.
Job JobFrom(const RunArgs& args) {
  Job job;
  job.host = args.host;
  job.chain = args.chain;
  job.input = args.input;
  job.output = args.output;
  job.encoder = args.encoder;
  job.fieldOrder = args.fieldOrder;
  job.audio = args.audio;
  job.noAudio = args.noAudio;
  job.preview = args.preview;
  if (!args.preview.empty()) job.previewFrame = args.previewFrame;
  return job;
}

}  // namespace

// Lets -c take bare arguments: 3, 1 , 5 becomes Config(3, 1 , 5). Any opening parenthesis marks
// the text as a complete call, so bare arguments that contain one are passed on without the
// wrapping.
std::string ConfigCallText(const std::string& text) {
  if (text.find('(') != std::string::npos) return text;
  return "Config(" + text + ")";
}

// Prints tab-separated columns, with the index counting from 0 in the module's order. A missing
// name becomes an empty column, so each line keeps its three fields.
int ListCommand(const HostArgs& args, FILE* out) {
  HostSession session = OpenHostSession(args);
  int index = 0;
  for (const FilterDefinition* definition : session.module->Definitions()) {
    std::fprintf(out, "%d\t%s\t%s\n", index++, definition->name ? definition->name : "",
                 FirstLine(definition->description).c_str());
  }
  return kExitSuccess;
}

// Builds a chain of one filter, applies the given calls and prints the resulting settings and
// script line. No frames are processed, even when an input is given.
int DescribeCommand(const DescribeArgs& args, FILE* out) {
  HostSession session = OpenHostSession(args.host);
  std::vector<ChainLink> links{{ResolveFilterName(session.module->Definitions(), args.filter), {}}};
  for (const std::string& call : args.calls)
    links[0].configCalls.push_back({ConfigCallText(call), ""});
  FilterChain chain(*session.host, links);
  HostedFilter& filter = chain.filter(0);
  std::fprintf(out, "filter:   %s\n", chain.name(0).c_str());
  std::fprintf(out, "settings:%s\n", filter.SettingsLine().c_str());
  const std::string script = filter.ScriptLine();
  std::fprintf(out, "script:   %s\n",
               script.empty() ? "(none: the filter has no settings)" : script.c_str());
  if (!args.input.empty()) {
    // Opened to read its properties; the two empty options leave it neither raw nor converted, so
    // the printed format is the input's own.
    const std::unique_ptr<VideoSource> source =
        OpenInput(InputOptions{args.input, std::nullopt, std::nullopt, -1, SpacingFor(args.host)});
    const StreamInfo& in = source->info();
    std::fprintf(out, "input:    %s, %s, %s, %s\n", in.origin.c_str(),
                 ShapeText(in.width, in.height, in.format).c_str(), RateText(in.rate).c_str(),
                 FieldOrderText(in.interlace).c_str());
    for (const std::string& warning : FieldOrderWarnings(chain, in.interlace))
      Warn(args.host, warning);
  }
  return kExitSuccess;
}

int RunCommand(const RunArgs& args) {
  RunVideo(args);
  return kExitSuccess;
}

// Returns the totals instead of an exit code, which RunCommand drops. The output is checked first,
// so nothing is loaded for a run that has nowhere to write.
RunTotals RunVideo(const RunArgs& args) {
  if (args.output.empty()) throw UsageError("no output (-o)");
  if (args.output == "-" && isatty(STDOUT_FILENO))
    throw UsageError("standard output is a terminal; send the video to a file or a pipe");
  // An empty result means that the run was not done in segments, and the single pass below then
  // does the work. A value means that the video is already complete.
  if (const std::optional<RunTotals> totals = RunInSegments(args)) return *totals;
  const Job job = JobFrom(args);
  const JobResult result = Execute(job, {});
  if (!job.host.quiet) std::fprintf(stderr, "tovra: %s\n", Summary(job, result).c_str());
  // The preview frame can be dereferenced here because JobFrom sets it whenever a preview file is
  // named.
  if (!job.preview.empty() && !job.host.quiet)
    std::fprintf(stderr, "tovra: preview of output frame %lld (input frame %lld) in %s\n",
                 static_cast<long long>(*job.previewFrame),
                 static_cast<long long>(result.pipeline.capturedOrigin), job.preview.c_str());
  return {result.pipeline.framesOut, result.seconds};
}

int PreviewCommand(const RunArgs& args) {
  if (args.preview.empty()) throw UsageError("no preview file (-o FILE.png)");
  Job job = JobFrom(args);
  // With the output cleared Execute opens no file or sound, and previewOnly ends the pipeline once
  // the frame is captured.
  job.output.clear();
  job.previewOnly = true;
  const JobResult result = Execute(job, {});
  if (!job.host.quiet)
    std::fprintf(stderr, "tovra: %s: output frame %lld (from input frame %lld), before | after\n",
                 job.preview.c_str(), static_cast<long long>(*job.previewFrame),
                 static_cast<long long>(result.pipeline.capturedOrigin));
  return kExitSuccess;
}

// Puts together a fixed job on the built-in telecine clip and passes its filters as named pairs,
// not through the command-line chain. The report goes to the given stream, and quiet suppresses
// all of it.
int DemoCommand(const DemoArgs& args, FILE* out) {
  Job job;
  job.host = args.host;
  job.input.input = "demo:telecine";
  job.input.frames = args.frames;
  // IVTC takes the telecined 4:2:0 frames as they are: converted to RGB first, a mixed frame's
  // chroma would be interpolated across its two film pictures and bleed into the rebuilt one.
  // Wide Screen works on 32-bit RGB, so the host converts in front of it.
  job.input.format = "yuv420p";
  job.chain.autoConvert = true;
  job.output = args.output;
  job.preview = args.preview;
  job.previewFrame = args.previewFrame;
  job.previewFrameIsDefault = !args.previewFrameGiven;
  // Undo the 3:2 pulldown: IVTC rebuilds the film pictures and shows one of each group twice,
  // Remove Frames drops that repeat (30000/1001 to 24000/1001); then the letterbox bands are
  // cleaned while the subtitle is kept.
  const std::vector<std::pair<std::string, std::string>> chain = {
      {"IVTC v4", "Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")"},
      {"Remove Frames", "Config(4, 1, 5)"},
      {"Wide Sreen", "Config(60, 60)"}};
  const JobResult result = Execute(job, chain);
  if (job.host.quiet) return kExitSuccess;
  std::fprintf(out, "tovra demo: %s, %s at %s, fed to the chain as %s\n",
               result.input.origin.c_str(),
               ShapeText(result.input.width, result.input.height, YUV420Planar).c_str(),
               RateText(result.input.rate).c_str(), ChainFormatName(result.chainInput.format));
  for (size_t i = 0; i < result.steps.size(); ++i)
    std::fprintf(out, "  %zu. %s\n", i + 1, result.steps[i].c_str());
  std::fprintf(out, "%s\n", Summary(job, result).c_str());
  // Uses the frame number from the result, not from the job, because a short demo may have moved
  // it to the last frame.
  std::fprintf(out, "preview: %s shows output frame %lld (from input frame %lld), before | after\n",
               job.preview.c_str(), static_cast<long long>(*result.previewFrame),
               static_cast<long long>(result.pipeline.capturedOrigin));
  return kExitSuccess;
}

// Finds out whether a run could be cut into segments and how long its output is, without opening
// an output or running frames. The chain must be built and described the way Execute does it, or
// the plan would not fit the segments run later.
RunShape DescribeRun(const RunArgs& args, int64_t inputFrames) {
  RunShape shape;
  std::optional<RawLayout> raw;
  if (!args.input.raw.empty()) {
    std::string why;
    raw = ParseRawLayout(args.input.raw, &why);
    if (!raw) throw UsageError(why);
  }
  const std::optional<int32_t> format = ChainFormatArg(args.input.format, args.host);
  HostSession session = OpenHostSession(args.host);
  ScriptChain script;
  HostArgs quiet = args.host;
  quiet.quiet = true;  // the run itself says what the script holds
  std::vector<ChainLink> links = BuildLinks(*session.module, args.chain, quiet, script);
  const FrameSpacing spacing = SpacingFor(args.host);
  const std::unique_ptr<VideoSource> source =
      OpenInput(InputOptions{args.input.input, raw, format, args.input.frames, spacing});
  shape.input = source->info();
  // An edit list or a selection ends the examination here with a reason in why. The output length
  // and reach keep their initial values then, so a caller has to look at why first.
  if (!script.subset.empty() || script.range) {
    shape.why = "the script cuts the input (an edit list or a selection)";
    return shape;
  }
  // A changed source rate, a target rate or a decimation above 1 each rule out cutting; a
  // decimation of 1 drops nothing and does not.
  if (script.frameRate.source || script.frameRate.target || script.frameRate.decimation > 1) {
    shape.why = "the script sets the frame rate";
    return shape;
  }
  FilterChain chain(*session.host, links);
  StreamFormat chainInput;
  chainInput.format = shape.input.format;
  chainInput.width = shape.input.width;
  chainInput.height = shape.input.height;
  chainInput.frameRateNumerator = shape.input.rate.num;
  chainInput.frameRateDenominator = shape.input.rate.den;
  // The length comes from the caller, not from the opened input, so the output count is worked out
  // for that many frames.
  chainInput.frameCount = inputFrames;
  chain.Describe(chainInput, spacing, args.chain.autoConvert);
  shape.outputFrames = chain.output().frameCount;
  // Asked after Describe, when the chain has been planned for this input; a chain that cannot be
  // cut hands its reason on to the caller.
  shape.reach = ReachOf(chain);
  if (!shape.reach.cuttable()) shape.why = shape.reach.why;
  return shape;
}

// Runs one segment as an ordinary job with the cut applied. Starting from the same RunArgs as the
// full run keeps chain, format and encoder settings equal across segments, which joining them
// depends on.
int64_t RunSegmentWork(const RunArgs& args, const SegmentWork& work) {
  Job job = JobFrom(args);
  job.host.quiet = true;  // the run as a whole speaks for its segments
  job.input.frames = work.feedEnd;
  job.firstFrame = work.firstFrame;
  job.firstTimestamp = work.firstTimestamp;
  job.wholeFrames = work.wholeFrames;
  // The skipped frames are the pre-roll: with skip 10 and keep 250, the first 10 chain frames are
  // dropped and the next 250 written. Execute throws if they do not all come.
  job.skipOutputs = work.skip;
  job.keepOutputs = work.keep;
  job.inspect = work.inspect;
  job.progress = work.progress;
  job.decoderThreads = work.decoderThreads;
  // Name and frame number are both removed, so a segment neither captures a frame nor writes a
  // preview file.
  job.preview.clear();
  job.previewFrame.reset();
  // The sound joins the picture once, when the segments are put together.
  job.noAudio = true;
  job.audio.clear();
  // Returns the frames actually written, not those the chain gave, since the latter would not tell
  // how many frames the segment file holds.
  return Execute(job, {}).pipeline.framesWritten;
}

}  // namespace tovra
