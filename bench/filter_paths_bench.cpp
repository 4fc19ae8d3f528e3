// Every filter of the module, in every format it accepts, on each processor path the host can
// offer, at 720x480, 720x576 and 1920x1080, beside a plain copy of the frame it writes (the
// memory floor). Names read Filters/<filter>[ <settings>]/<format>/<path>/<width>/<height> and
// FrameCopy/<format>/<width>x<height>/<width>/<height>. KeptRowCopies/... are the floors of the
// filters that show a kept frame while keeping the new one (Correct Frame Rate Blur: all rows,
// InterlaceMotion's weave: even rows).
//
// The filters run through the test host on an 8-frame clip (a moving pattern with noise) played
// in turn. Filters with their own destination read the clip frames as they are; filters that
// work in place get the next clip frame copied in outside the timed part (so they start on a
// frame in the cache). The frame copy reads the clip frames in turn as well. The "SSE2" path is
// what the host's SSE2 flags select, which is the AVX2 routines where the module finds them on
// this processor; the kernel timing (tovra_kernel_timing) sets SSE2 and AVX2 routines apart.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_support.h"
#include "frame/cpu_features.h"
#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/host_error.h"
#include "host/hosted_filter.h"

namespace {

using bench_support::CopyFrame;
using bench_support::Report;

constexpr int kClipFrames = 8;

// Settings that make a filter do its work; filters not listed run with their defaults.
struct Settings {
  const char* filter;
  const char* label;  // appended to the filter's name; empty for the only settings
  const char* script;
};
constexpr Settings kSettings[] = {
    {"Deinterlace", " Blend", "Config(1, 0, \"\")"},
    {"Deinterlace", " Trilinear", "Config(2, 0, \"\")"},
    {"Deinterlace", " Interpolate", "Config(3, 0, \"\")"},
    {"Deinterlace", " Yadif", "Config(5, 0, \"\")"},
    {"Sat/Hue/Bright/Contr", "", "Config(30, 40, 10, 20, 0, 0)"},
    {"Wide Sreen", "", "Config(60, 60)"},
    {"VHS III", "",
     "Config(1, 1, 1, 0, 0, 1, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, 84084481)"},
    {"Add Border", "", "Config(8, 8, 16, 16, 0, 0, 0)"},
    {"Chroma Shift", "", "Config(1, 1, 7, 1, 1, 7)"},
    {"Chroma Shift", " Cb3L Cr5R", "Config(1, 1, 3, 1, 0, 5)"},
    {"Median", " Radius1", "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
    {"Median", " Radius2", "Config(2, 2, 2, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
};

constexpr int32_t kFormats[] = {XRGB8888, YUYV, UYVY, YUV420Planar, YUV422Planar, YUV444Planar};

struct Path {
  const char* name;
  int32_t cpuFlags;
  bool mmx;
};

std::vector<Path> Paths() {
  return {{"plain", 0, false}, {"SSE2", CpuMmx | CpuIntegerSse | CpuSse | CpuSse2, true}};
}

struct Case {
  std::string filter;  // the definition name
  std::string script;  // empty: the defaults
  int32_t format;
};

std::string ShortName(const std::string& definition) {
  const size_t version = definition.rfind(" v");
  return version == std::string::npos ? definition : definition.substr(0, version);
}

// A moving pattern with noise that changes from frame to frame.
std::vector<tovra::Frame> Clip(const tovra::Frame& shape) {
  std::vector<tovra::Frame> frames;
  uint32_t seed = 12345;
  for (int n = 0; n < kClipFrames; ++n) {
    tovra::Frame frame(shape);
    for (int p = 0; p < frame.planeCount(); ++p)
      for (int32_t y = 0; y < frame.planeSize(p).rows; ++y) {
        uint8_t* row = frame.Row(p, y);
        for (int32_t x = 0; x < frame.planeSize(p).rowBytes; ++x) {
          seed = seed * 1664525u + 1013904223u;
          int value = 40 + ((x + 3 * n) / 4 + y) % 160 + static_cast<int>((seed >> 24) % 7) - 3;
          if ((x / 16 + n) % 24 == 0) value = 230 - value / 4;
          row[x] = static_cast<uint8_t>(value);
        }
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The frame copy of the frame a filter writes.
std::string CopyName(const tovra::StreamFormat& stream) {
  char name[64];
  std::snprintf(name, sizeof name, "FrameCopy/%s/%dx%d", tovra::FormatName(stream.format),
                stream.width, stream.height);
  return name;
}

void RunFilter(benchmark::State& state, const Case& c, const Path& path) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  try {
    tovra::Host host({.interfaceVersion = 14, .cpuFlags = path.cpuFlags, .mmxEnabled = path.mmx});
    tovra::FilterModule module(host, TOVRA_MODULE_PATH);
    tovra::HostedFilter filter(host, *module.Find(c.filter));
    if (!c.script.empty()) filter.CallScript(c.script);
    const tovra::OutputDescription out = filter.DescribeOutput(
        tovra::StreamFormat{.format = c.format, .width = width, .height = height});
    filter.Start();
    std::vector<tovra::Frame> clip = Clip(filter.MakeSourceFrame());
    tovra::Frame destination = out.separateBuffers ? filter.MakeDestinationFrame() : clip[0];
    int n = 0;
    for (auto _ : state) {
      tovra::Frame& source = clip[n++ % kClipFrames];
      if (out.separateBuffers) {
        filter.Run(source, destination);
      } else {
        state.PauseTiming();
        CopyFrame(source, destination);
        state.ResumeTiming();
        filter.Run(destination, destination);
      }
      benchmark::ClobberMemory();
    }
    filter.End();
    Report(state, destination);
    state.SetLabel(CopyName(out.stream));
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

// The floor: each clip frame in turn copied into one destination, as a filter with its own
// destination reads them.
void CopyOf(benchmark::State& state, int32_t format) {
  const std::vector<tovra::Frame> clip = Clip(tovra::Frame(
      format, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))));
  tovra::Frame destination(clip[0]);
  int n = 0;
  for (auto _ : state) {
    CopyFrame(clip[n++ % kClipFrames], destination);
    benchmark::ClobberMemory();
  }
  Report(state, destination);
}

// The least a filter that shows a kept frame and keeps the new one can move: per row, the kept
// row copied to the destination and the source row copied over the kept one (twice a copy's
// bytes). With `weave`, only even rows are kept and shown, odd rows come from the source.
void KeptRowCopies(benchmark::State& state, int32_t format, bool weave) {
  const std::vector<tovra::Frame> clip = Clip(tovra::Frame(
      format, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))));
  tovra::Frame destination(clip[0]);
  const tovra::PlaneSize size = destination.planeSize(0);
  const auto rowBytes = static_cast<size_t>(size.rowBytes);
  std::vector<uint8_t> kept(rowBytes * static_cast<size_t>(size.rows));
  int n = 0;
  for (auto _ : state) {
    const tovra::Frame& source = clip[n++ % kClipFrames];
    for (int32_t y = 0; y < size.rows; ++y) {
      const uint8_t* from = source.plane(0) + y * source.pitch(0);
      uint8_t* to = destination.plane(0) + y * destination.pitch(0);
      if (weave && (y & 1) != 0) {
        std::memcpy(to, from, rowBytes);
        continue;
      }
      uint8_t* keptRow = kept.data() + rowBytes * static_cast<size_t>(weave ? y / 2 : y);
      std::memcpy(to, keptRow, rowBytes);
      std::memcpy(keptRow, from, rowBytes);
    }
    benchmark::ClobberMemory();
  }
  Report(state, destination);
}

constexpr int32_t kSizes[][2] = {{720, 480}, {720, 576}, {1920, 1080}};

// The floors of the frame-rate filters in their formats, named like the frame copies.
const bool kKeptRowCopiesRegistered = [] {
  for (const int32_t format : {XRGB8888, YUYV, UYVY})
    for (const auto& size : kSizes)
      for (const bool weave : {false, true}) {
        char name[80];
        std::snprintf(name, sizeof name, "KeptRowCopies/%s/%s/%dx%d",
                      weave ? "EvenRows" : "AllRows", tovra::FormatName(format), size[0], size[1]);
        benchmark::RegisterBenchmark(name, KeptRowCopies, format, weave)
            ->Args({size[0], size[1]})
            ->Unit(benchmark::kMicrosecond);
      }
  return true;
}();

// The cases of every filter whose DescribeOutput accepts the format, with the frame each writes.
const bool kRegistered = [] {
  try {
    tovra::Host host({.interfaceVersion = 14});
    tovra::FilterModule module(host, TOVRA_MODULE_PATH);
    std::set<std::tuple<int32_t, int32_t, int32_t>> copies;
    for (const FilterDefinition* definition : module.Definitions()) {
      const std::string name = definition->name;
      const std::string shortName = ShortName(name);
      std::vector<Settings> variants;
      for (const Settings& s : kSettings)
        if (shortName == s.filter) variants.push_back(s);
      if (variants.empty()) variants.push_back({shortName.c_str(), "", ""});
      for (const Settings& variant : variants)
        for (const int32_t format : kFormats)
          for (const auto& size : kSizes) {
            tovra::HostedFilter probe(host, *definition);
            if (*variant.script != '\0') probe.CallScript(variant.script);
            const tovra::OutputDescription out = probe.DescribeOutput(
                tovra::StreamFormat{.format = format, .width = size[0], .height = size[1]});
            if (!out.supported) break;
            const auto copy =
                std::make_tuple(out.stream.format, out.stream.width, out.stream.height);
            if (copies.insert(copy).second) {
              benchmark::RegisterBenchmark(CopyName(out.stream).c_str(), CopyOf, out.stream.format)
                  ->Args({out.stream.width, out.stream.height})
                  ->Unit(benchmark::kMicrosecond);
            }
            const Case c{name, variant.script, format};
            for (const Path& path : Paths()) {
              const std::string label = "Filters/" + shortName + variant.label + "/" +
                                        tovra::FormatName(format) + "/" + path.name;
              benchmark::RegisterBenchmark(label.c_str(), RunFilter, c, path)
                  ->Args({size[0], size[1]})
                  ->Unit(benchmark::kMicrosecond);
            }
          }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "filter benchmarks left out: %s\n", error.what());
  }
  return true;
}();

}  // namespace
