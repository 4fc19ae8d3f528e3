/*
 * Runs the linked-in IVTC filter over a whole input and keeps what it decided instead of the
 * pictures. AnalyzeIvtc builds a one-filter chain, opens the source and attaches a GroupRecorder
 * to the filter object; pulling frames through ChainRunner then makes the filter call the
 * recorder, which appends to the IvtcAnalysis. After the run KeepInputFrames cuts off what came
 * from frames fed past the input's end.
 */
#include "tovra/ivtc_analysis.h"

#include <unistd.h>

#include "filters/telecine/ivtc.h"
#include "host/filter_module.h"
#include "tovra/chain.h"
#include "tovra/chain_pipeline.h"
#include "tovra/chain_runner.h"
#include "tovra/cli_commands.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_filter_names.h"
#include "tovra/cli_progress.h"
#include "tovra/cli_signals.h"
#include "tovra/io/raw_video.h"
#include "tovra/io/video_input.h"

// The filter module's entry points, declared here because they are linked into this program and
// handed to FilterModule as function pointers.
extern "C" int VirtualdubFilterModuleInit2(void* module, const HostFunctions* hostFunctions,
                                           int32_t* version, int32_t* compatibilityVersion);
extern "C" void VirtualdubFilterModuleDeinit(void* module, const HostFunctions* hostFunctions);

namespace tovra {

namespace {

constexpr int kSlots = TOVRA_IVTC::kSlots;

// Keeps every group IVTC decides, with the evidence of its five frames.
class GroupRecorder final : public TOVRA_IVTC::Observer {
 public:
  explicit GroupRecorder(IvtcAnalysis& analysis) : analysis_(analysis) {}

  void GroupDecided(uint32_t firstFrame, const TOVRA_IVTC::Evidence* const (&frames)[5],
                    const GroupDecision& decision) override {
    AnalyzedGroup group;
    group.firstFrame = firstFrame;
    group.dropped = decision.dropped;
    for (int k = 0; k < 4; ++k) {
      group.words[k] = decision.words[k];
      // The low four bits of the word are a ring slot, which means a frame number only relative to
      // this group's first frame.
      group.pictureFrames[k] = FrameOfSlot(firstFrame, decision.words[k] & 0x0F);
    }
    analysis_.groups.push_back(group);
    for (int p = 0; p < 5; ++p)
      analysis_.frames.push_back({firstFrame + p, frames[p]->measures, frames[p]->flags});
  }

 private:
  IvtcAnalysis& analysis_;
};

std::optional<int32_t> FormatArg(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::optional<int32_t> format = ChainFormatFromName(text);
  if (!format)
    throw UsageError("--format: unknown format '" + text + "' (one of " + ChainFormatList() + ")");
  return format;
}

// The frames and groups of the input itself: the frames fed again after its end (to empty the
// filter's lag) are left out.
void KeepInputFrames(IvtcAnalysis& analysis, int64_t framesIn) {
  // With 100 input frames, numbered 0 to 99, a group starting at 100 goes, while one starting at
  // 95 stays and a picture of it that shows frame 100 is set to 99.
  std::erase_if(analysis.frames, [&](const AnalyzedFrame& f) { return f.frame >= framesIn; });
  std::erase_if(analysis.groups, [&](const AnalyzedGroup& g) { return g.firstFrame >= framesIn; });
  for (AnalyzedGroup& group : analysis.groups)
    for (int64_t& frame : group.pictureFrames)
      if (frame >= framesIn) frame = framesIn - 1;  // the repeated last frame
}

}  // namespace

bool IsDeinterlaced(uint16_t word) { return (word & (kDeinterlaceFrame | kDeinterlaceWeave)) != 0; }

// Finds the one frame among the ten from firstFrame - 1 on whose number modulo ten is the slot.
// For firstFrame 15 and slot 7, slot - before is -7; adding kSlots makes the negative remainder 3,
// and the result is 14 + 3 = 17. In the group at frame 0, slot 9 would give -1, a frame before the
// clip, so it becomes 0.
int64_t FrameOfSlot(int64_t firstFrame, int slot) {
  const int64_t before = firstFrame - 1;
  const int64_t offset = ((slot - before) % kSlots + kSlots) % kSlots;
  return std::max<int64_t>(0, before + offset);
}

IvtcAnalysis AnalyzeIvtc(const AnalyzeInput& args) {
  if (args.input.input.empty()) throw UsageError("no input (-i)");
  std::optional<RawLayout> raw;
  if (!args.input.raw.empty()) {
    std::string why;
    raw = ParseRawLayout(args.input.raw, &why);
    if (!raw) throw UsageError(why);
  }
  const std::optional<int32_t> format = FormatArg(args.input.format);
  const CpuChoice cpu = ParseCpuList(args.host.cpu);
  Host host(HostConfig{args.host.hostApi, cpu.flags, cpu.mmxEnabled});
  FilterModule module(
      host, ModuleEntryPoints{&VirtualdubFilterModuleInit2, &VirtualdubFilterModuleDeinit});
  const FilterDefinition* definition = ResolveFilterName(module.Definitions(), "IVTC v4");
  // The cast to TOVRA_IVTC further down holds only for an object made by this very definition, so
  // any other one stops the run here.
  if (definition != &ivtcDefinition)
    throw std::logic_error("the IVTC definition registered is not the one linked in");
  ChainLink link{definition, {}};
  for (const std::string& call : args.configCalls)
    link.configCalls.push_back({ConfigCallText(call), ""});
  FilterChain chain(host, {link});

  const FrameSpacing spacing = SpacingFor(args.host);
  std::unique_ptr<VideoSource> source =
      OpenInput(InputOptions{args.input.input, raw, format, args.input.frames, spacing});
  const StreamInfo& in = source->info();
  StreamFormat chainInput;
  chainInput.format = in.format;
  chainInput.width = in.width;
  chainInput.height = in.height;
  chainInput.frameRateNumerator = in.rate.num;
  chainInput.frameRateDenominator = in.rate.den;
  chainInput.frameCount = in.frameCount;
  // IVTC takes 32-bit RGB, packed 4:2:2 and 4:2:0: other inputs are converted to the nearest.
  chain.Describe(chainInput, spacing, true);

  IvtcAnalysis analysis;
  analysis.input = in.origin;
  analysis.settingsLine = chain.filter(0).SettingsLine();
  analysis.settingsLine.erase(0, analysis.settingsLine.find_first_not_of(' '));
  // The step that is neither conversion nor clip is IVTC itself, so its input format is what the
  // filter gets after any conversion.
  for (const ChainStep& step : chain.steps())
    if (!step.conversion && !step.clip) analysis.format = ChainFormatName(step.input.format);

  GroupRecorder recorder(analysis);
  auto* ivtc = static_cast<TOVRA_IVTC*>(static_cast<VDXVideoFilter*>(chain.filter(0).object()));
  // Set before Start, so that the first groups are recorded too, and taken off only after End.
  ivtc->observer = &recorder;
  chain.Start();
  ProgressMeter meter(!args.host.quiet && isatty(STDERR_FILENO),
                      in.frameCount >= 0 ? in.frameCount : in.estimatedFrames);
  ChainRunner runner(
      chain, [&] { return source->Next(); }, ColorInfo{in.colorSpace, in.colorRange});
  try {
    // Output frames are pulled only to drive the filter; their pictures are not used.
    while (runner.Next()) {
      meter.Update(runner.framesIn(), runner.framesOut());
      if (StopRequested()) throw Interrupted();
    }
  } catch (...) {
    meter.Clear();
    throw;
  }
  meter.Clear();
  chain.End();
  ivtc->observer = nullptr;
  KeepInputFrames(analysis, runner.framesIn());
  return analysis;
}

}  // namespace tovra
