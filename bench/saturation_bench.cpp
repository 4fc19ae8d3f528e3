// Sat/Hue/Bright/Contr per frame through the test host on each processor path, beside a plain
// copy of the same frame (the memory floor) and FFmpeg's eq and hue filters on the same 4:2:0
// frame, single-threaded. Every iteration handles one whole frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"

namespace {

// The flags are handed to the test host as its processor flags, and the name ends the benchmark's
// name, as in Saturation/YUYV/SatBrightContr/SSE2.
struct Path {
  const char* name;
  int32_t cpuFlags;
};
// The flags add up: the SSE2 entry keeps the integer SSE bit as well.
const Path kPaths[] = {
    {"plain", 0}, {"integerSSE", CpuIntegerSse}, {"SSE2", CpuIntegerSse | CpuSse2}};

using bench_support::Report;

void FrameCopy(benchmark::State& state, int32_t format) {
  bench_support::FrameCopy(state, format, 0, 0);
}

// The filter is configured by its script, told the format and started before the timed loop, and
// ended after it, so an iteration holds just Run and the memory barrier.
void Filter(benchmark::State& state, int32_t format, const char* script, Path path) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  tovra::Host host({.interfaceVersion = 14, .cpuFlags = path.cpuFlags, .mmxEnabled = true});
  tovra::FilterModule module(host, TOVRA_MODULE_PATH);
  tovra::HostedFilter filter(host, *module.Find("Sat/Hue/Bright/Contr"));
  filter.CallScript(script);
  filter.DescribeOutput(tovra::StreamFormat{.format = format, .width = width, .height = height});
  filter.Start();
  tovra::Frame frame = filter.MakeSourceFrame();
  // The fixed seed gives each path the same starting bytes.
  frame.FillRandom(3);
  for (auto _ : state) {
    // One frame is passed for both arguments and is not refilled between iterations, so whatever a
    // pass writes into it is what the next pass starts from.
    filter.Run(frame, frame);
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, frame);
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
void FFmpegFilter(benchmark::State& state, const char* name, const char* options) {
  bench_support::FFmpegFilter(state, YUV420Planar, name, options);
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// Registration happens while this constant is initialised; the returned true merely gives it a
// value. Without FFmpeg this makes 15 benchmarks (3 copies, 9 SatBrightContr, 3 Hue), each at
// three sizes.
const bool kRegistered = [] {
  struct Format {
    const char* name;
    int32_t code;
  };
  for (const Format format :
       {Format{"YUV420Planar", YUV420Planar}, Format{"XRGB8888", XRGB8888}, Format{"YUYV", YUYV}}) {
    const std::string prefix = std::string("Saturation/") + format.name;
    Sizes(benchmark::RegisterBenchmark((prefix + "/FrameCopy").c_str(), FrameCopy, format.code));
    for (const Path& path : kPaths) {
      Sizes(benchmark::RegisterBenchmark((prefix + "/SatBrightContr/" + path.name).c_str(), Filter,
                                         format.code, "Config(30, 0, 10, 20, 0, 0)", path));
      // Hue is measured on 4:2:0 alone, the format FFmpegHue runs on.
      if (format.code == YUV420Planar)
        Sizes(benchmark::RegisterBenchmark((prefix + "/Hue/" + path.name).c_str(), Filter,
                                           format.code, "Config(30, 40, 0, 0, 0, 0)", path));
    }
  }
#if defined(TOVRA_HAVE_LIBAVFILTER)
  // Stands beside the SatBrightContr script: 30, 10 and 20 there, saturation 1.3, brightness 0.04
  // (10/255 is about 0.039) and contrast 1.2 here.
  Sizes(benchmark::RegisterBenchmark("Saturation/YUV420Planar/FFmpegEq", FFmpegFilter, "eq",
                                     "contrast=1.2:brightness=0.04:saturation=1.3"));
  Sizes(benchmark::RegisterBenchmark("Saturation/YUV420Planar/FFmpegHue", FFmpegFilter, "hue",
                                     "h=40:s=1.3"));
#endif
  return true;
}();

}  // namespace
