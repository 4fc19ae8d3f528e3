// Sat/Hue/Bright/Contr per frame through the test host on each processor path, beside a plain
// copy of the same frame (the memory floor) and FFmpeg's eq and hue filters on the same 4:2:0
// frame, single-threaded. Every iteration handles one whole frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"
#include "host/hosted_filter.h"

#if defined(TOVRA_HAVE_LIBAVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}
#endif

namespace {

struct Path {
  const char* name;
  int32_t cpuFlags;
};
const Path kPaths[] = {
    {"plain", 0}, {"integerSSE", CpuIntegerSse}, {"SSE2", CpuIntegerSse | CpuSse2}};

void Report(benchmark::State& state, const tovra::Frame& frame) {
  size_t bytes = 0;
  for (int p = 0; p < frame.planeCount(); ++p)
    bytes += static_cast<size_t>(frame.planeSize(p).rowBytes) * frame.planeSize(p).rows;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FrameCopy(benchmark::State& state, int32_t format) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  tovra::Frame source(format, width, height), destination(format, width, height);
  source.FillRandom(3);
  for (auto _ : state) {
    for (int p = 0; p < source.planeCount(); ++p)
      for (int32_t y = 0; y < source.planeSize(p).rows; ++y)
        std::memcpy(destination.Row(p, y), source.Row(p, y), source.planeSize(p).rowBytes);
    benchmark::ClobberMemory();
  }
  Report(state, source);
}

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
  frame.FillRandom(3);
  for (auto _ : state) {
    filter.Run(frame, frame);
    benchmark::ClobberMemory();
  }
  filter.End();
  Report(state, frame);
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
// buffer -> `description` -> buffersink on yuv420p, in a graph limited to one thread.
void FFmpegFilter(benchmark::State& state, const char* name, const char* options) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  AVFilterGraph* graph = avfilter_graph_alloc();
  graph->nb_threads = 1;
  AVFilterContext *source = nullptr, *filter = nullptr, *sink = nullptr;
  char arguments[128];
  std::snprintf(arguments, sizeof arguments,
                "video_size=%dx%d:pix_fmt=yuv420p:time_base=1/25:pixel_aspect=1/1", width, height);
  bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), name, options,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, graph) >= 0 &&
            avfilter_link(source, 0, filter, 0) >= 0 && avfilter_link(filter, 0, sink, 0) >= 0 &&
            avfilter_graph_config(graph, nullptr) >= 0;
  AVFrame* input = av_frame_alloc();
  input->format = AV_PIX_FMT_YUV420P;
  input->width = width;
  input->height = height;
  ok = ok && av_frame_get_buffer(input, 32) >= 0;
  tovra::Frame picture(YUV420Planar, width, height);
  picture.FillRandom(3);
  for (int p = 0; p < 3 && ok; ++p)
    for (int32_t y = 0; y < picture.planeSize(p).rows; ++y)
      std::memcpy(input->data[p] + static_cast<ptrdiff_t>(y) * input->linesize[p],
                  picture.Row(p, y), picture.planeSize(p).rowBytes);
  AVFrame* output = av_frame_alloc();
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t pts = 0;
  for (auto _ : state) {
    if (!ok) break;
    // The filters write a new frame from the one they are given, which stays ours.
    input->pts = pts++;
    if (av_buffersrc_add_frame_flags(source, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
    while (av_buffersink_get_frame(sink, output) >= 0) av_frame_unref(output);
  }
  Report(state, picture);
  av_frame_free(&output);
  av_frame_free(&input);
  avfilter_graph_free(&graph);
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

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
      if (format.code == YUV420Planar)
        Sizes(benchmark::RegisterBenchmark((prefix + "/Hue/" + path.name).c_str(), Filter,
                                           format.code, "Config(30, 40, 0, 0, 0, 0)", path));
    }
  }
#if defined(TOVRA_HAVE_LIBAVFILTER)
  Sizes(benchmark::RegisterBenchmark("Saturation/YUV420Planar/FFmpegEq", FFmpegFilter, "eq",
                                     "contrast=1.2:brightness=0.04:saturation=1.3"));
  Sizes(benchmark::RegisterBenchmark("Saturation/YUV420Planar/FFmpegHue", FFmpegFilter, "hue",
                                     "h=40:s=1.3"));
#endif
  return true;
}();

}  // namespace
