// Median, VHS I and VHS II per frame through the test host, beside a plain copy of the same
// frame (the memory floor) and FFmpeg's peers on the same pictures, single-threaded: median
// (radius 1 and 2) on 4:2:0, and atadenoise and hqdn3d on planar RGB holding the RGB frames
// VHS gets. Every iteration handles one whole frame: ours copies the next frame of an 8-frame
// clip into the frame it filters in place, FFmpeg gets a writable copy of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"

namespace {

constexpr int kClipFrames = 8;

// A still picture (gradients) with tape-like noise that changes from frame to frame, a few
// specks, and a bar that moves.
std::vector<tovra::Frame> Clip(int32_t format, int32_t width, int32_t height) {
  std::vector<tovra::Frame> frames;
  uint32_t state = 12345;
  for (int n = 0; n < kClipFrames; ++n) {
    tovra::Frame frame(format, width, height);
    for (int p = 0; p < frame.planeCount(); ++p)
      for (int32_t y = 0; y < frame.planeSize(p).rows; ++y) {
        uint8_t* row = frame.Row(p, y);
        for (int32_t x = 0; x < frame.planeSize(p).rowBytes; ++x) {
          state = state * 1664525u + 1013904223u;
          int value = 40 + (x / 4 + y) % 160 + static_cast<int>((state >> 24) % 7) - 3;
          if ((state >> 8) % 500 == 0) value = 255;             // a speck
          if ((x / 16 + n) % 24 == 0) value = 230 - value / 4;  // the moving bar
          row[x] = static_cast<uint8_t>(value);
        }
      }
    frames.push_back(std::move(frame));
  }
  return frames;
}

void CopyInto(tovra::Frame& destination, const tovra::Frame& source) {
  for (int p = 0; p < source.planeCount(); ++p)
    for (int32_t y = 0; y < source.planeSize(p).rows; ++y)
      std::memcpy(destination.Row(p, y), source.Row(p, y), source.planeSize(p).rowBytes);
}

using bench_support::Report;

void FrameCopy(benchmark::State& state, int32_t format) {
  const auto clip =
      Clip(format, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  tovra::Frame frame = clip[0];
  int n = 0;
  for (auto _ : state) {
    CopyInto(frame, clip[n++ % kClipFrames]);
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

void Filter(benchmark::State& state, const char* name, int32_t format, const char* script,
            int32_t cpuFlags) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const auto clip = Clip(format, width, height);
  tovra::Host host({.interfaceVersion = 14, .cpuFlags = cpuFlags, .mmxEnabled = true});
  tovra::FilterModule module(host, TOVRA_MODULE_PATH);
  tovra::HostedFilter filter(host, *module.Find(name));
  filter.CallScript(script);
  filter.DescribeOutput(tovra::StreamFormat{.format = format, .width = width, .height = height});
  filter.Start();
  tovra::Frame frame = filter.MakeSourceFrame();
  int n = 0;
  for (auto _ : state) {
    CopyInto(frame, clip[n++ % kClipFrames]);
    filter.Run(frame, frame);
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, frame);
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
// `name`=`options` on the clip's pictures, 4:2:0 as it is and 32-bit RGB as planar G, B, R,
// each handed over as a writable copy.
void FFmpegFilter(benchmark::State& state, int32_t format, const char* name, const char* options) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const auto clip = Clip(format, width, height);
  const AVPixelFormat pixelFormat = format == XRGB8888 ? AV_PIX_FMT_GBRP : AV_PIX_FMT_YUV420P;
  const std::string description = options != nullptr ? std::string(name) + "=" + options : name;
  bench_support::FFmpegGraph graph(width, height, pixelFormat, description.c_str());
  AVFrame* inputs[kClipFrames] = {};
  bool ok = graph.ok();
  for (int n = 0; n < kClipFrames && ok; ++n)
    ok = (inputs[n] = bench_support::ToAVFrame(clip[n], pixelFormat)) != nullptr;
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int n = 0;
  for (auto _ : state) {
    if (!ok) break;
    if (!graph.Push(inputs[n++ % kClipFrames], true)) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
  }
  Report(state, clip[0]);
  for (AVFrame*& f : inputs) av_frame_free(&f);
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

constexpr int32_t kSse2 = CpuIntegerSse | CpuSse2;

const bool kRegistered = [] {
  struct Median {
    const char* name;
    const char* script;
  };
  const Median medians[] = {
      {"Radius1", "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {"Radius2", "Config(2, 2, 2, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {"Radius5", "Config(5, 5, 5, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
  };
  for (int32_t format : {YUV420Planar, XRGB8888}) {
    const std::string prefix = std::string("Median/") + tovra::FormatName(format);
    Sizes(benchmark::RegisterBenchmark((prefix + "/FrameCopy").c_str(), FrameCopy, format));
    for (const Median& m : medians) {
      Sizes(benchmark::RegisterBenchmark((prefix + "/" + m.name + "/plain").c_str(), Filter,
                                         "Median", format, m.script, 0));
      Sizes(benchmark::RegisterBenchmark((prefix + "/" + m.name + "/SSE2").c_str(), Filter,
                                         "Median", format, m.script, kSse2));
    }
  }
  Sizes(benchmark::RegisterBenchmark("VHS/XRGB8888/FrameCopy", FrameCopy, XRGB8888));
  Sizes(benchmark::RegisterBenchmark("VHS/XRGB8888/VHSI", Filter, "VHS I", XRGB8888,
                                     "Config(12, 16, 1)", kSse2));
  Sizes(benchmark::RegisterBenchmark("VHS/XRGB8888/VHSII", Filter, "VHS II", XRGB8888,
                                     "Config(12, 16, 1)", kSse2));
#if defined(TOVRA_HAVE_LIBAVFILTER)
  Sizes(benchmark::RegisterBenchmark("Median/YUV420Planar/FFmpegMedianRadius1", FFmpegFilter,
                                     YUV420Planar, "median", "radius=1"));
  Sizes(benchmark::RegisterBenchmark("Median/YUV420Planar/FFmpegMedianRadius2", FFmpegFilter,
                                     YUV420Planar, "median", "radius=2"));
  Sizes(benchmark::RegisterBenchmark("VHS/GBRP/FFmpegAtadenoise", FFmpegFilter, XRGB8888,
                                     "atadenoise", nullptr));
  Sizes(benchmark::RegisterBenchmark("VHS/GBRP/FFmpegHqdn3d", FFmpegFilter, XRGB8888, "hqdn3d",
                                     nullptr));
#endif
  return true;
}();

}  // namespace
