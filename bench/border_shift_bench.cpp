// Add Border and Chroma Shift per frame through the test host, beside a plain copy of the frame
// they write (the memory floor) and FFmpeg's pad and chromashift on the same frame, single-
// threaded. Every iteration handles one whole frame.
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

#if defined(TOVRA_HAVE_LIBAVFILTER)
using bench_support::FFmpegFilter;
#endif
using bench_support::FrameCopy;
using bench_support::Report;

// The border of every Add Border run: 8 rows above and below, 16 columns left and right.
constexpr int32_t kRows = 8, kColumns = 16;
constexpr const char* kBorder = "Config(8, 8, 16, 16, 0, 0, 0)";

void Filter(benchmark::State& state, const char* name, int32_t format, const char* script) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  tovra::Host host(
      {.interfaceVersion = 14, .cpuFlags = CpuIntegerSse | CpuSse2, .mmxEnabled = true});
  tovra::FilterModule module(host, TOVRA_MODULE_PATH);
  tovra::HostedFilter filter(host, *module.Find(name));
  filter.CallScript(script);
  const tovra::OutputDescription out = filter.DescribeOutput(
      tovra::StreamFormat{.format = format, .width = width, .height = height});
  filter.Start();
  tovra::Frame source = filter.MakeSourceFrame();
  source.FillRandom(3);
  tovra::Frame destination = out.separateBuffers ? filter.MakeDestinationFrame() : source;
  for (auto _ : state) {
    if (out.separateBuffers) {
      filter.Run(source, destination);
    } else {
      filter.Run(source, source);
    }
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, out.separateBuffers ? destination : source);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

const bool kRegistered = [] {
  struct Format {
    const char* name;
    int32_t code;
  };
  for (const Format format :
       {Format{"YUV420Planar", YUV420Planar}, Format{"XRGB8888", XRGB8888}, Format{"YUYV", YUYV}}) {
    const std::string border = std::string("AddBorder/") + format.name;
    Sizes(benchmark::RegisterBenchmark((border + "/FrameCopy").c_str(), FrameCopy, format.code,
                                       2 * kColumns, 2 * kRows));
    Sizes(benchmark::RegisterBenchmark((border + "/AddBorder").c_str(), Filter, "Add Border",
                                       format.code, kBorder));
    const std::string shift = std::string("ChromaShift/") + format.name;
    Sizes(
        benchmark::RegisterBenchmark((shift + "/FrameCopy").c_str(), FrameCopy, format.code, 0, 0));
    // Cb 3 pixels left, Cr 5 right: both chroma planes move.
    Sizes(benchmark::RegisterBenchmark((shift + "/ChromaShift").c_str(), Filter, "Chroma Shift",
                                       format.code, "Config(1, 1, 3, 1, 0, 5)"));
#if defined(TOVRA_HAVE_LIBAVFILTER)
    Sizes(benchmark::RegisterBenchmark((border + "/FFmpegPad").c_str(), FFmpegFilter, format.code,
                                       "pad", "w=iw+32:h=ih+16:x=16:y=8"));
    Sizes(benchmark::RegisterBenchmark((shift + "/FFmpegChromaShift").c_str(), FFmpegFilter,
                                       format.code, "chromashift", "cbh=-2:crh=3"));
#endif
  }
  return true;
}();

}  // namespace
