/*
 * Runs one random case against a filter module and reports whether a rule was broken. CaseRun
 * picks a host version, a CPU set and a filter, then takes that filter through up to three rounds
 * of configuring, reading its texts, starting, running frames and ending. Guard bytes, row padding
 * and instance storage are checked along the way, and a violation is thrown as Broken. RunSoakCase
 * turns that into a failed result, which keeps the description gathered so far. The random choices
 * come from one generator set up from seed and index, so adding, dropping or reordering a draw
 * changes what later draws give.
 */
#include "tests/soak/soak_case.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tovra::soak {
namespace {

// A broken rule; ends the case.
class Broken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The flags and the MMX switch reach the host as separate settings, so a set can report MMX among
// its features and still have it disabled, as "sse2-no-mmx" does.
struct CpuSet {
  const char* name;
  int32_t flags;
  bool mmx;
};
constexpr CpuSet kCpuSets[] = {
    {"plain", 0, false},
    {"mmx", CpuMmx, true},
    {"isse", CpuMmx | CpuIntegerSse, true},
    {"sse2", kAllCpuFeatures, true},
    {"sse2-no-mmx", kAllCpuFeatures, false},
    {"sse2-only", CpuSse2, false},
    {"isse-only", CpuIntegerSse, false},
};

constexpr int32_t kHostVersions[] = {9, 11, 12, 14};
// From this version on, RunOnce tries the other pixel formats too and takes the output's frame
// count from the filter; below it the source count stands in.
constexpr int32_t kPixmapHost = 12;
// Larger destinations are not run (a frame of a few 1080p pictures is the largest).
constexpr int64_t kMaxOutputPixels = int64_t{1920} * 1080 * 2;

struct Rate {
  uint32_t numerator, denominator;
};
constexpr Rate kRates[] = {{30000, 1001}, {25, 1}, {24000, 1001}, {60, 1}, {1, 1}, {120000, 1001}};

std::string SpacingText(const FrameSpacing& s) {
  return "pad " + std::to_string(s.padding) + " off " + std::to_string(s.misalign) +
         (s.bottomUp ? " up" : " down");
}

// Accepts the exact name or the name followed by " v", so "Blur" finds "Blur v1.2" but not "Blur
// More". The size test makes sure two characters follow before they are compared.
bool NameMatches(std::string_view name, std::string_view wanted) {
  if (name == wanted) return true;
  return name.size() > wanted.size() + 1 && name.substr(0, wanted.size()) == wanted &&
         name.substr(wanted.size(), 2) == " v";
}

// Holds references to the files and the result, so both must outlive it. The result is filled in
// as the case proceeds, which is why a case cut short by an exception still tells how far it got.
class CaseRun {
 public:
  CaseRun(const ScriptFiles& files, uint64_t seed, uint64_t index, CaseResult& result)
      : files_(files), random_(seed, index), result_(result) {}

  void Run(const ModuleFactory& makeModule, std::string_view onlyFilter) {
    // Version and CPU set are drawn before the filter list is narrowed, so asking for one filter
    // leaves these two unchanged for the same seed and index.
    const int32_t version = random_.PickFrom(kHostVersions);
    const CpuSet& cpu = random_.PickFrom(kCpuSets);
    // Host, module and filter are declared in this order so that they are destroyed in reverse:
    // the filter goes before the module that owns its definition, and the module before the host
    // it was made with.
    Host host({.interfaceVersion = version, .cpuFlags = cpu.flags, .mmxEnabled = cpu.mmx});
    std::unique_ptr<FilterModule> module = makeModule(host);
    std::vector<const FilterDefinition*> definitions;
    for (const FilterDefinition* d : module->Definitions())
      if (onlyFilter.empty() || NameMatches(d->name, onlyFilter)) definitions.push_back(d);
    if (definitions.empty())
      throw NoSuchFilter("no registered filter named " + std::string(onlyFilter));
    const FilterDefinition& definition = *random_.PickFrom(definitions);
    result_.filter = definition.name;
    Note(std::string(definition.name) + " host " + std::to_string(version) + " cpu " + cpu.name);

    HostedFilter filter(host, definition);
    // Null when the filter has no Config method; the rounds then skip configuring and the
    // read-back of the script line.
    const ScriptMethod* config = FindScriptMethod(definition.scriptObject, "Config");
    const int runs = static_cast<int>(random_.Between(1, 3));
    // The rounds share one filter, so settings and leftovers of an earlier run carry into the
    // next. Later rounds are configured less often, to cover restarting with unchanged settings.
    for (int run = 0; run < runs; ++run) {
      if (config != nullptr && random_.Chance(run == 0 ? 90 : 70)) {
        const std::string line = RandomScriptCall(random_, config->name, config->signature, files_);
        // Noted before the call, so the description names the line even if the call throws.
        Note(line);
        try {
          filter.CallScript(line);
        } catch (const ScriptError& error) {
          throw Broken(std::string("a call that fits the signature was refused: ") + error.what());
        }
      }
      CheckTexts(filter, config != nullptr);
      if (random_.Chance(20)) {
        Note("copy");
        // The copy is destroyed at the end of this block, so the storage check below sees the
        // original after its copy has run and gone.
        HostedFilter copy = random_.Chance(50) ? filter.Copy() : filter.CopyWithNewActivation();
        RunOnce(copy, version);
      } else {
        RunOnce(filter, version);
      }
      CheckStorage(filter);
    }
  }

  void Note(const std::string& text) {
    if (!result_.description.empty()) result_.description += "; ";
    result_.description += text;
  }

 private:
  // The settings texts stay inside the buffer the host gives, end with a zero, and the script
  // line read back reproduces itself.
  void CheckTexts(HostedFilter& filter, bool configurable) {
    // Calls a text writer on a buffer with 32 extra bytes. With a capacity of 10 the buffer has 42
    // bytes, and those from index 10 on must keep the fill value. A buffer left wholly untouched
    // passes; once something is written, a zero must lie within the capacity.
    auto guarded = [&](const char* what, auto&& call, int capacity) {
      std::vector<char> buffer(static_cast<size_t>(capacity) + 32, '\x5A');
      call(buffer.data(), capacity);
      for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i)
        if (buffer[i] != '\x5A')
          throw Broken(std::string(what) + " wrote past a buffer of " + std::to_string(capacity));
      bool changed = false;
      for (int i = 0; i < capacity; ++i) changed = changed || buffer[i] != '\x5A';
      if (changed && std::memchr(buffer.data(), 0, static_cast<size_t>(capacity)) == nullptr)
        throw Broken(std::string(what) + " left a buffer of " + std::to_string(capacity) +
                     " without its terminating zero");
    };
    const FilterDefinition& d = filter.definition();
    // Short capacities force truncation; at 1 there is room for the terminating zero alone.
    const int capacity = static_cast<int>(random_.Between(1, 120));
    if (d.scriptString != nullptr)
      guarded(
          "the script line", [&](char* buffer, int length) { filter.ScriptString(buffer, length); },
          capacity);
    if (d.settingsString != nullptr)
      guarded(
          "the settings line",
          [&](char* buffer, int length) { filter.SettingsString(buffer, length); }, capacity);
    // This call takes no length, so the lambda drops it and the text is held to a fixed 80 bytes.
    if (d.legacySettingsString != nullptr)
      guarded(
          "the legacy script line", [&](char* buffer, int) { filter.LegacySettingsString(buffer); },
          80);
    if (!configurable) return;
    const std::string line = filter.ScriptLine();
    if (line.empty()) return;
    try {
      // Applies the line to the same filter, so the text fetched next shows whether the settings
      // survived the round trip.
      filter.CallScript(line);
    } catch (const ScriptError& error) {
      throw Broken("its own script line " + line + " does not read back: " + error.what());
    }
    const std::string again = filter.ScriptLine();
    if (again != line) throw Broken("script line " + line + " reads back as " + again);
  }

  // Called after the steps that run filter code, so that an overwrite is reported close to the
  // step that caused it.
  void CheckStorage(HostedFilter& filter) {
    if (!filter.StorageGuardIntact()) throw Broken("wrote past its instance storage");
  }

  // Padding and misalignment are drawn independently and keep their defaults about half the time,
  // so plain layouts are covered as well.
  FrameSpacing RandomSpacing() {
    FrameSpacing s;
    if (random_.Chance(50)) s.padding = static_cast<int32_t>(random_.Between(1, 64));
    if (random_.Chance(50)) s.misalign = static_cast<int32_t>(random_.Between(1, 15));
    s.bottomUp = random_.Chance(50);
    return s;
  }

  // Chooses size, rate and length but leaves the format to the caller, which must first learn what
  // the filter accepts. Small pictures have most of the labels, which keeps cases quick.
  StreamFormat RandomStream() {
    StreamFormat stream;
    switch (random_.Between(0, 19)) {
      case 0:
        // Width and height are picked separately, so shapes such as 1920x1 and 1x1080 occur.
        stream.width = random_.Pick<int32_t>({1920, 1919, 1920, 1});
        stream.height = random_.Pick<int32_t>({1080, 1079, 1, 1080});
        break;
      case 1:
      case 2:
        stream.width = random_.Pick<int32_t>({720, 720, 640, 1280, 721});
        stream.height = random_.Pick<int32_t>({480, 576, 480, 720, 3});
        break;
      case 3:
      case 4:
      case 5:
      case 6:
        stream.width = static_cast<int32_t>(random_.Between(1, 720));
        stream.height = static_cast<int32_t>(random_.Between(1, 576));
        break;
      case 7:
      case 8:
      case 9:
      case 10:
        stream.width = static_cast<int32_t>(random_.Between(1, 8));
        stream.height = static_cast<int32_t>(random_.Between(1, 8));
        break;
      default:
        stream.width = static_cast<int32_t>(random_.Between(1, 100));
        stream.height = static_cast<int32_t>(random_.Between(1, 64));
        break;
    }
    // Half the sizes are even and a whole number of 4:1:0 chroma rows, which most filters need.
    if (random_.Chance(50)) {
      stream.width += stream.width % 2;
      // A height of 1079 leaves 3, so 1 is added to reach 1080. The outer remainder turns the 4
      // that an exact multiple would give into 0.
      stream.height += (4 - stream.height % 4) % 4;
    }
    const Rate& rate = random_.PickFrom(kRates);
    stream.frameRateNumerator = rate.numerator;
    stream.frameRateDenominator = rate.denominator;
    const int64_t pixels = int64_t{stream.width} * stream.height;
    // Longer clips go to smaller pictures: 1920x1080 is 2073600 pixels and gets up to 3 frames,
    // 720x480 is 345600 and gets up to 5, 100x64 gets up to 14.
    stream.frameCount = pixels > 500000
                            ? random_.Between(1, 3)
                            : (pixels > 60000 ? random_.Between(1, 5) : random_.Between(1, 14));
    return stream;
  }

  // The formats the filter takes for frames like `stream` (below host 12 only 32-bit RGB is
  // offered, and some filters refuse even that).
  std::vector<int32_t> AcceptedFormats(HostedFilter& filter, StreamFormat stream, int32_t version) {
    std::vector<int32_t> accepted;
    // Counts through the enumeration, so it relies on the formats lying without gaps between these
    // two. The stream is a by-value parameter, so the caller's format stays as it was.
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      if (version < kPixmapHost && format != XRGB8888) continue;
      stream.format = format;
      if (filter.DescribeOutput(stream).supported) accepted.push_back(format);
    }
    return accepted;
  }

  // One full start-to-end pass. Finding no format, a refused start and an oversized output end it
  // early without failing the case; a broken rule throws.
  void RunOnce(HostedFilter& filter, int32_t version) {
    StreamFormat stream = RandomStream();
    const std::vector<int32_t> accepted = AcceptedFormats(filter, stream, version);
    if (accepted.empty()) {
      Note("accepts no format");
      return;
    }
    stream.format = random_.PickFrom(accepted);
    const FrameSpacing sourceSpacing = RandomSpacing();
    const FrameSpacing destinationSpacing = RandomSpacing();
    Note(std::string(FormatName(stream.format)) + " " + std::to_string(stream.width) + "x" +
         std::to_string(stream.height) + " x" + std::to_string(stream.frameCount) + " source " +
         SpacingText(sourceSpacing) + " destination " + SpacingText(destinationSpacing));

    // Start and the frame makers take no format of their own, so the chosen one must be described
    // last, after the probing of other formats. The probing passed no spacings; a filter that
    // refuses now does so because of them or contradicts itself.
    const OutputDescription out = filter.DescribeOutput(stream, sourceSpacing, destinationSpacing);
    if (!out.supported) throw Broken("refused a format it had accepted");
    if (out.lag < 0 || out.lag > 64) throw Broken("declared a lag of " + std::to_string(out.lag));
    // Counted before the attempt, so starts includes the refusals.
    ++result_.starts;
    try {
      filter.Start();
    } catch (const HostError& error) {
      // A filter refusing what it cannot do is fine, as long as it says so cleanly.
      ++result_.refusals;
      Note(std::string("refused: ") + error.what());
      CheckStorage(filter);
      return;
    }
    CheckStorage(filter);
    const StreamFormat& produced = out.stream;
    // A filter working in place writes into the source frame, so the output size needs no check of
    // its own.
    if (out.separateBuffers) {
      const std::string size =
          std::to_string(produced.width) + "x" + std::to_string(produced.height);
      if (produced.width <= 0 || produced.height <= 0)
        throw Broken("started with an output of " + size);
      if (int64_t{produced.width} * produced.height > kMaxOutputPixels) {
        // Settings may ask for a huge picture; a host would fail to allocate it, not the filter.
        Note("output " + size + " too large to run");
        // Start has succeeded, so End is still owed before leaving early.
        filter.End();
        return;
      }
    }

    const int64_t sourceCount = stream.frameCount;
    std::vector<Frame> sources;
    for (int64_t i = 0; i < sourceCount; ++i) {
      sources.push_back(filter.MakeSourceFrame());
      sources.back().FillRandom(static_cast<uint32_t>(random_.Next()));
    }
    // A filter with this callback names the source frame for each output frame; the others are fed
    // by the lag schedule below.
    const bool selects = filter.definition().prefetchWithPrefetcher != nullptr;
    if (selects) {
      const int64_t declared = version >= kPixmapHost ? produced.frameCount : sourceCount;
      // The bound grows with the clip: 5 source frames allow up to 96 output frames. It keeps a
      // wild count from turning into an endless loop, while zero is accepted.
      if (declared < 0 || declared > 16 * sourceCount + 16)
        throw Broken("declared " + std::to_string(declared) + " frames out of " +
                     std::to_string(sourceCount));
      int64_t previous = -1;
      for (int64_t n = 0; n < declared; ++n) {
        RecordingPrefetcher prefetcher;
        filter.Prefetch(n, prefetcher);
        if (prefetcher.calls.empty())
          throw Broken("named no source frame for output frame " + std::to_string(n));
        // The first request decides which source frame is run; further requests for the same
        // output frame are not looked at.
        const int64_t wanted = prefetcher.calls.front().frame;
        if (wanted < 0 || wanted >= sourceCount)
          throw Broken("declared " + std::to_string(declared) + " frames but output frame " +
                       std::to_string(n) + " needs source frame " + std::to_string(wanted) +
                       " of " + std::to_string(sourceCount));
        // Naming the same source frame again is allowed, so frames can be repeated, but stepping
        // back is not.
        if (wanted < previous)
          throw Broken("output frame " + std::to_string(n) + " goes back to source frame " +
                       std::to_string(wanted));
        previous = wanted;
        RunFrame(filter, out, sources[static_cast<size_t>(wanted)]);
      }
    } else {
      if (version >= kPixmapHost && produced.frameCount != sourceCount)
        throw Broken("declared " + std::to_string(produced.frameCount) + " frames for " +
                     std::to_string(sourceCount) + " without selecting frames");
      // With a lag, the schedule rather than the frame count decides how many runs there are and
      // which source frame each one gets.
      const LagSchedule schedule(out.lag, sourceCount);
      for (int64_t run = 0; run < schedule.runCount(); ++run)
        RunFrame(filter, out, sources[static_cast<size_t>(schedule.SourceFrameOfRun(run))]);
    }
    // Storage is checked once more after End, since the filter's clean-up can also write there.
    filter.End();
    CheckStorage(filter);
  }

  void RunFrame(HostedFilter& filter, const OutputDescription& out, const Frame& original) {
    // The run gets its own frame because an in-place filter overwrites it, and a selecting filter
    // may ask for the same source again. It also leaves `original` as the reference for the
    // unchanged-source check.
    Frame source = original;
    try {
      if (out.separateBuffers) {
        Frame destination = filter.MakeDestinationFrame();
        destination.FillRandom(static_cast<uint32_t>(random_.Next()));
        filter.Run(source, destination);
        if (!destination.GuardsIntact()) throw Broken("wrote outside the destination planes");
        if (!destination.PaddingIntact()) throw Broken("wrote into the destination row padding");
        if (!source.SamePicture(original)) throw Broken("changed its source frame");
      } else {
        // The same frame serves as source and destination, so its picture may change; guards and
        // padding are still checked below.
        filter.Run(source, source);
      }
    } catch (const HostError& error) {
      // Unlike at Start, an error here breaks a rule: having agreed to start, the filter must
      // process its frames.
      throw Broken(std::string("reported during Run: ") + error.what());
    }
    // Reached once Run has returned and any destination checks have passed.
    ++result_.frames;
    if (!source.GuardsIntact()) throw Broken("wrote outside the source planes");
    if (!source.PaddingIntact()) throw Broken("wrote into the source row padding");
    CheckStorage(filter);
  }

  const ScriptFiles& files_;
  Random random_;
  CaseResult& result_;
};

}  // namespace

// Failures come back in the result rather than as exceptions, so a caller can go on to the next
// index. The specific handlers stand before the std::exception one, which would otherwise catch
// Broken too and label it unexpected.
CaseResult RunSoakCase(const ModuleFactory& makeModule, const ScriptFiles& files, uint64_t seed,
                       uint64_t index, std::string_view onlyFilter) {
  CaseResult result;
  CaseRun run(files, seed, index, result);
  try {
    run.Run(makeModule, onlyFilter);
  } catch (const Broken& broken) {
    result.failed = true;
    result.failure = broken.what();
  } catch (const NoSuchFilter&) {
    throw;  // a bad request of the caller, not a finding
  } catch (const std::exception& error) {
    // An exception that no step handled, for instance one thrown while making the module, also
    // counts as a failure of the case.
    result.failed = true;
    result.failure = std::string("unexpected error: ") + error.what();
  }
  return result;
}

}  // namespace tovra::soak
