// What the filter benchmarks share: a report of bytes and frames per second, a plain frame copy
// (the memory floor), and an FFmpeg filter run single-threaded on the same frame through
// libavfilter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "host/frame_buffer.h"

#if defined(TOVRA_HAVE_LIBAVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}
#endif

namespace bench_support {

inline void Report(benchmark::State& state, const tovra::Frame& frame) {
  size_t bytes = 0;
  for (int p = 0; p < frame.planeCount(); ++p)
    bytes += static_cast<size_t>(frame.planeSize(p).rowBytes) * frame.planeSize(p).rows;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A copy of a frame of the benchmark's size enlarged by `growColumns` and `growRows`.
inline void FrameCopy(benchmark::State& state, int32_t format, int32_t growColumns,
                      int32_t growRows) {
  const auto width = static_cast<int32_t>(state.range(0)) + growColumns;
  const auto height = static_cast<int32_t>(state.range(1)) + growRows;
  tovra::Frame source(format, width, height), destination(format, width, height);
  source.FillRandom(3);
  for (auto _ : state) {
    for (int p = 0; p < source.planeCount(); ++p)
      for (int32_t y = 0; y < source.planeSize(p).rows; ++y)
        std::memcpy(destination.Row(p, y), source.Row(p, y), source.planeSize(p).rowBytes);
    benchmark::ClobberMemory();
  }
  Report(state, destination);
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
inline AVPixelFormat FFmpegFormat(int32_t format) {
  switch (format) {
    case XRGB8888:
      return AV_PIX_FMT_BGR0;
    case YUYV:
      return AV_PIX_FMT_YUYV422;
    case YUV444Planar:
      return AV_PIX_FMT_YUV444P;
    case YUV422Planar:
      return AV_PIX_FMT_YUV422P;
    default:
      return AV_PIX_FMT_YUV420P;
  }
}

// buffer -> `name`=`options` -> buffersink, in a graph limited to one thread.
inline void FFmpegFilter(benchmark::State& state, int32_t format, const char* name,
                         const char* options) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const AVPixelFormat pixelFormat = FFmpegFormat(format);
  AVFilterGraph* graph = avfilter_graph_alloc();
  graph->nb_threads = 1;
  AVFilterContext *source = nullptr, *filter = nullptr, *sink = nullptr;
  char arguments[128];
  std::snprintf(arguments, sizeof arguments,
                "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width, height,
                static_cast<int>(pixelFormat));
  bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), name, options,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, graph) >= 0 &&
            avfilter_link(source, 0, filter, 0) >= 0 && avfilter_link(filter, 0, sink, 0) >= 0 &&
            avfilter_graph_config(graph, nullptr) >= 0;
  AVFrame* input = av_frame_alloc();
  input->format = pixelFormat;
  input->width = width;
  input->height = height;
  ok = ok && av_frame_get_buffer(input, 32) >= 0;
  tovra::Frame picture(format, width, height);
  picture.FillRandom(3);
  for (int p = 0; p < picture.planeCount() && ok; ++p)
    for (int32_t y = 0; y < picture.planeSize(p).rows; ++y)
      std::memcpy(input->data[p] + static_cast<ptrdiff_t>(y) * input->linesize[p],
                  picture.Row(p, y), picture.planeSize(p).rowBytes);
  AVFrame* output = av_frame_alloc();
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t pts = 0;
  for (auto _ : state) {
    if (!ok) break;
    // A writable copy each time, so the filter cannot skip work on a shared frame.
    AVFrame* copy = av_frame_clone(input);
    av_frame_make_writable(copy);
    copy->pts = pts++;
    if (av_buffersrc_add_frame(source, copy) < 0) {
      state.SkipWithError("buffersrc refused a frame");
      av_frame_free(&copy);
      break;
    }
    av_frame_free(&copy);
    while (av_buffersink_get_frame(sink, output) >= 0) av_frame_unref(output);
  }
  Report(state, picture);
  av_frame_free(&output);
  av_frame_free(&input);
  avfilter_graph_free(&graph);
}
#endif

}  // namespace bench_support
