#include "filters/framerate/remove_frames.h"

#include "filters/framerate/fraction_reduce.h"
#include "frame/host_report.h"
#include "frame/module_state.h"
#include "frame/settings_text.h"

namespace {

bool AcceptedFormat(int32_t format) {
  return format >= XRGB1555 && format <= YUV410Planar && format != UnhandledFormat12;
}

// Frame numbers and counts come from the host and settings from the script, unchecked, so their
// products and sums may leave the 64-bit range: they wrap around, as the 32-bit host's machine
// arithmetic does, instead of overflowing.
int64_t Times(int64_t x, int64_t y) {
  return static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y));
}
int64_t Plus(int64_t x, int64_t y) {
  return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
}

}  // namespace

int64_t TOVRA_RemoveFrames::SourceFrame(const Settings& s, int64_t n) {
  const int64_t keep = static_cast<int64_t>(s.period) - s.removed;
  if (keep <= 0) return n;  // only reachable before Start has accepted the settings
  const int64_t q = n / keep, r = n - q * keep;  // |q * keep| <= |n|
  return Plus(Times(q, s.period), r + (r >= s.offset ? s.removed : 0));
}

int64_t TOVRA_RemoveFrames::SurvivingCount(const Settings& s, int64_t count) {
  const int64_t keep = static_cast<int64_t>(s.period) - s.removed;
  if (s.period <= 0 || keep <= 0) return count;  // DescribeOutput leaves such counts alone
  const int64_t q = count / s.period, r = count - q * s.period;  // |q * period| <= |count|
  int64_t survivors;
  if (r <= s.offset) {
    survivors = r;
  } else if (r <= static_cast<int64_t>(s.offset) + s.removed) {
    survivors = s.offset;
  } else {
    survivors = r - s.removed;
  }
  return Plus(Times(q, keep), survivors);
}

int32_t TOVRA_RemoveFrames::DescribeOutput() {
  FrameBitmap& destination = *activation->destination;
  const FrameBitmap& source = *activation->source;
  if (HostApiVersion() >= 12) {
    if (!AcceptedFormat(source.layout->format)) return NotSupported;
    const int64_t keep = static_cast<int64_t>(settings.period) - settings.removed;
    if (settings.period > 0 && keep > 0) {
      const Fraction rate = FractionReduce(
          uint64_t{destination.frameRateNumerator} * static_cast<uint64_t>(keep),
          uint64_t{destination.frameRateDenominator} * static_cast<uint64_t>(settings.period));
      destination.frameRateNumerator = rate.numerator;
      destination.frameRateDenominator = rate.denominator;
      destination.frameCount = SurvivingCount(settings, destination.frameCount);
    }
  }
  destination.offset = source.offset;
  return AltFormats;
}

void TOVRA_RemoveFrames::Start() {
  if (HostApiVersion() < 14)
    ReportError(hostFunctions, "This virtualdub version doesn't support this filter !");
  const Settings& s = settings;
  // A negative offset or run would name source frames that do not exist and miscount the rest.
  if (!(s.period > 1 && static_cast<int64_t>(s.offset) + s.removed <= s.period &&
        s.removed < s.period && s.offset >= 0 && s.removed >= 0))
    ReportError(hostFunctions, "Incorrect parameters !");
}

bool TOVRA_RemoveFrames::RequestSourceFrames(int64_t frame, FramePrefetcher* prefetcher) {
  prefetcher->prefetchFrame(0, SourceFrame(settings, frame), 0);
  return true;
}

void TOVRA_RemoveFrames::DescribeSettings(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, " Offset : %d Removed : %d Period : %d", settings.offset,
                 settings.removed, settings.period);
}

void TOVRA_RemoveFrames::WriteScriptLine(char* buffer, int maxLength) {
  FormatSettings(buffer, maxLength, "Config(%d, %d , %d)", settings.offset, settings.removed,
                 settings.period);
}

void TOVRA_RemoveFrames::Config(const ScriptValue* arguments, int count) {
  settings.offset = ScriptInt(arguments, count, 0);
  settings.removed = ScriptInt(arguments, count, 1);
  settings.period = ScriptInt(arguments, count, 2);
}
