// Correct Frame Rate Blur and InterlaceMotion per frame through the test host on doubled frames
// (A A B B ...), beside a plain frame copy and FFmpeg's tblend average and tinterlace weave on
// the same frames, single-threaded. Every iteration handles one whole frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"

namespace {

using bench_support::FrameCopy;
using bench_support::Report;

struct Path {
  const char* name;
  int32_t cpuFlags;
  bool mmx;
};
const Path kPaths[] = {{"plain", 0, false},
                       {"MMX", CpuMmx, true},
                       {"integerSSE", CpuIntegerSse, true},
                       {"SSE2", CpuIntegerSse | CpuSse2, true}};

void Filter(benchmark::State& state, const char* name, int32_t format, Path path) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  tovra::Host host({.interfaceVersion = 14, .cpuFlags = path.cpuFlags, .mmxEnabled = path.mmx});
  tovra::FilterModule module(host, TOVRA_MODULE_PATH);
  tovra::HostedFilter filter(host, *module.Find(name));
  filter.DescribeOutput(tovra::StreamFormat{.format = format, .width = width, .height = height});
  filter.Start();
  std::vector<tovra::Frame> pictures;
  for (uint32_t i = 0; i < 2; ++i) {
    pictures.push_back(filter.MakeSourceFrame());
    pictures.back().FillRandom(i + 1);
  }
  tovra::Frame destination = filter.MakeDestinationFrame();
  size_t n = 0;
  for (auto _ : state) {
    // Frames A A B B A A ...: every other frame is new and blended or woven.
    filter.Run(pictures[(n++ / 2) % 2], destination);
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, destination);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
  struct Format {
    const char* name;
    int32_t code;
  };
  for (const Format format : {Format{"XRGB8888", XRGB8888}, Format{"YUYV", YUYV}}) {
    const std::string prefix = std::string("/") + format.name;
    Sizes(benchmark::RegisterBenchmark(("BlurMotion" + prefix + "/FrameCopy").c_str(), FrameCopy,
                                       format.code, 0, 0));
    for (const Path& path : kPaths)
      Sizes(benchmark::RegisterBenchmark(("BlurMotion" + prefix + "/Blur/" + path.name).c_str(),
                                         Filter, "Correct Frame Rate Blur", format.code, path));
    Sizes(benchmark::RegisterBenchmark(("InterlaceMotion" + prefix + "/InterlaceMotion").c_str(),
                                       Filter, "InterlaceMotion", format.code, kPaths[0]));
#if defined(TOVRA_HAVE_LIBAVFILTER)
    // FFmpeg's nearest peers take planar frames only: the same pixels as 4:4:4 RGB planes or
    // 4:2:2 planes.
    const int32_t planar = format.code == XRGB8888 ? YUV444Planar : YUV422Planar;
    Sizes(benchmark::RegisterBenchmark(("BlurMotion" + prefix + "/FFmpegTblendAverage").c_str(),
                                       bench_support::FFmpegFilter, planar, "tblend",
                                       "all_mode=average"));
    Sizes(benchmark::RegisterBenchmark(
        ("InterlaceMotion" + prefix + "/FFmpegTinterlaceInterleave").c_str(),
        bench_support::FFmpegFilter, planar, "tinterlace", "mode=interleave_top"));
#endif
  }
  return true;
}();

}  // namespace
