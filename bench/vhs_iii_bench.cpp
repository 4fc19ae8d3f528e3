// VHS III per frame through the test host on each processor path, with both noise filters and
// both transient improvements on (and with every stage off: the conversions alone), beside a
// plain frame copy and FFmpeg's hqdn3d, single-threaded. Our clip is four noisy frames of a
// picture with gradients and edges played in turn, so that every rule and both transient
// windows are taken; hqdn3d runs on one such frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/filter_module.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"

namespace {

using bench_support::FrameCopy;
using bench_support::Report;

struct Path {
  const char* name;
  int32_t cpuFlags;
};
const Path kPaths[] = {{"plain", 0}, {"SSE2", CpuIntegerSse | CpuSse2}};

// Both noise filters and both transient improvements, after the noise filters.
constexpr const char* kAllStages =
    "Config(1, 1, 1, 0, 0, 1, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, 84084481)";
constexpr const char* kNoStages =
    "Config(0, 0, 0, 0, 0, 0, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, 84084481)";

void VhsIII(benchmark::State& state, int32_t format, const char* script, Path path) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  tovra::Host host({.interfaceVersion = 14, .cpuFlags = path.cpuFlags, .mmxEnabled = true});
  tovra::FilterModule module(host, TOVRA_MODULE_PATH);
  tovra::HostedFilter filter(host, *module.Find("VHS III"));
  filter.CallScript(script);
  filter.DescribeOutput(tovra::StreamFormat{.format = format, .width = width, .height = height});
  filter.Start();
  std::vector<tovra::Frame> clip;
  for (uint32_t n = 0; n < 4; ++n) {
    tovra::Frame noise = filter.MakeSourceFrame();
    noise.FillRandom(100 + n);
    clip.push_back(noise);
    // Soft gradients cut by a few hard edges, a band that moves, and noise of up to 7 levels.
    tovra::Frame& picture = clip.back();
    for (int p = 0; p < picture.planeCount(); ++p)
      for (int32_t y = 0; y < picture.planeSize(p).rows; ++y)
        for (int32_t x = 0; x < picture.planeSize(p).rowBytes; ++x) {
          int value = 40 + (x / 3 + y / 2) % 150 + (x % 97 < 48 ? 40 : 0);
          if (y / 16 == static_cast<int32_t>(n)) value = 220;
          picture.At(p, x, y) = static_cast<uint8_t>(value + (noise.At(p, x, y) & 7));
        }
  }
  tovra::Frame frame = clip[0];
  size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frame = clip[n++ % clip.size()];
    state.ResumeTiming();
    filter.Run(frame, frame);
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, frame);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
  struct Format {
    const char* name;
    int32_t code;
  };
  for (const Format format : {Format{"YUV420Planar", YUV420Planar}, Format{"XRGB8888", XRGB8888}}) {
    const std::string prefix = std::string("VhsIII/") + format.name;
    Sizes(benchmark::RegisterBenchmark((prefix + "/FrameCopy").c_str(), FrameCopy, format.code, 0,
                                       0));
    for (const Path& path : kPaths) {
      Sizes(benchmark::RegisterBenchmark((prefix + "/AllStages/" + path.name).c_str(), VhsIII,
                                         format.code, kAllStages, path));
      Sizes(benchmark::RegisterBenchmark((prefix + "/Conversions/" + path.name).c_str(), VhsIII,
                                         format.code, kNoStages, path));
    }
#if defined(TOVRA_HAVE_LIBAVFILTER)
    Sizes(benchmark::RegisterBenchmark((prefix + "/FFmpegHqdn3d").c_str(),
                                       bench_support::FFmpegFilter, format.code, "hqdn3d", ""));
#endif
  }
  return true;
}();

}  // namespace
