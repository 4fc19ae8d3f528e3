// What the filter benchmarks share: a report of bytes per second, frames per second and bytes
// per cycle, a plain frame copy (the memory floor), and FFmpeg filter graphs run single-threaded
// on the same frames through libavfilter.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/frame_buffer.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#if defined(TOVRA_HAVE_LIBAVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}
#endif

namespace bench_support {

// Cycles per second of the time-stamp counter, measured once against the steady clock; other
// processors fall back to the clock Google Benchmark read.
inline double CyclesPerSecond() {
  static const double rate = [] {
#if defined(__x86_64__) || defined(__i386__)
    const auto begin = std::chrono::steady_clock::now();
    const uint64_t first = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t last = __rdtsc();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
    return static_cast<double>(last - first) / seconds.count();
#else
    return benchmark::CPUInfo::Get().cycles_per_second;
#endif
  }();
  return rate;
}

inline size_t FrameBytes(const tovra::Frame& frame) {
  size_t bytes = 0;
  for (int p = 0; p < frame.planeCount(); ++p)
    bytes += static_cast<size_t>(frame.planeSize(p).rowBytes) * frame.planeSize(p).rows;
  return bytes;
}

// Bytes of `frameBytes` per second and per cycle, and frames per second, one frame per
// iteration.
inline void ReportBytes(benchmark::State& state, size_t frameBytes) {
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(frameBytes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes_per_cycle"] =
      benchmark::Counter(bytes / CyclesPerSecond(), benchmark::Counter::kIsRate);
}

inline void Report(benchmark::State& state, const tovra::Frame& frame) {
  ReportBytes(state, FrameBytes(frame));
}

// Row by row through the plane pointers: the frame's checked Row() would cost more than a copy
// of a short row.
inline void CopyFrame(const tovra::Frame& source, tovra::Frame& destination) {
  for (int p = 0; p < source.planeCount(); ++p) {
    const tovra::PlaneSize size = source.planeSize(p);
    const uint8_t* from = source.plane(p);
    uint8_t* to = destination.plane(p);
    for (int32_t y = 0; y < size.rows; ++y)
      std::memcpy(to + y * destination.pitch(p), from + y * source.pitch(p), size.rowBytes);
  }
}

// A copy of a frame of the benchmark's size enlarged by `growColumns` and `growRows`.
inline void FrameCopy(benchmark::State& state, int32_t format, int32_t growColumns,
                      int32_t growRows) {
  const auto width = static_cast<int32_t>(state.range(0)) + growColumns;
  const auto height = static_cast<int32_t>(state.range(1)) + growRows;
  tovra::Frame source(format, width, height), destination(format, width, height);
  source.FillRandom(3);
  for (auto _ : state) {
    CopyFrame(source, destination);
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
    case UYVY:
      return AV_PIX_FMT_UYVY422;
    case YUV444Planar:
      return AV_PIX_FMT_YUV444P;
    case YUV422Planar:
      return AV_PIX_FMT_YUV422P;
    default:
      return AV_PIX_FMT_YUV420P;
  }
}

// A frame with buffers of its own; null when out of memory.
inline AVFrame* NewAVFrame(int32_t width, int32_t height, AVPixelFormat pixelFormat) {
  AVFrame* f = av_frame_alloc();
  if (f == nullptr) return nullptr;
  f->format = pixelFormat;
  f->width = width;
  f->height = height;
  if (av_frame_get_buffer(f, 32) < 0) av_frame_free(&f);
  return f;
}

// A picture as an FFmpeg frame of `pixelFormat`: the planes as they are, or 32-bit RGB as
// planar G, B, R when `pixelFormat` is AV_PIX_FMT_GBRP. Null when out of memory.
inline AVFrame* ToAVFrame(const tovra::Frame& picture, AVPixelFormat pixelFormat) {
  AVFrame* f = NewAVFrame(picture.width(), picture.height(), pixelFormat);
  if (f == nullptr) return nullptr;
  if (pixelFormat == AV_PIX_FMT_GBRP && picture.format() == XRGB8888) {
    for (int32_t y = 0; y < picture.height(); ++y) {
      const uint8_t* pixels = picture.Row(0, y);
      for (int32_t x = 0; x < picture.width(); ++x) {
        f->data[0][y * f->linesize[0] + x] = pixels[4 * x + 1];  // G
        f->data[1][y * f->linesize[1] + x] = pixels[4 * x + 0];  // B
        f->data[2][y * f->linesize[2] + x] = pixels[4 * x + 2];  // R
      }
    }
    return f;
  }
  for (int p = 0; p < picture.planeCount(); ++p)
    for (int32_t y = 0; y < picture.planeSize(p).rows; ++y)
      std::memcpy(f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p], picture.Row(p, y),
                  picture.planeSize(p).rowBytes);
  return f;
}

// buffer -> `description` (a filter chain such as "fieldmatch,decimate") -> buffersink, in a
// graph limited to one thread.
class FFmpegGraph {
 public:
  FFmpegGraph(int32_t width, int32_t height, AVPixelFormat pixelFormat, const char* description)
      : graph_(avfilter_graph_alloc()) {
    if (graph_ == nullptr) return;
    graph_->nb_threads = 1;
    char arguments[128];
    std::snprintf(arguments, sizeof arguments,
                  "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width, height,
                  static_cast<int>(pixelFormat));
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    ok_ = outputs != nullptr && inputs != nullptr &&
          avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments,
                                       nullptr, graph_) >= 0 &&
          avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr,
                                       nullptr, graph_) >= 0;
    if (ok_) {
      outputs->name = av_strdup("in");
      outputs->filter_ctx = source_;
      inputs->name = av_strdup("out");
      inputs->filter_ctx = sink_;
      ok_ = avfilter_graph_parse_ptr(graph_, description, &inputs, &outputs, nullptr) >= 0 &&
            avfilter_graph_config(graph_, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    output_ = av_frame_alloc();
    ok_ = ok_ && output_ != nullptr;
  }
  ~FFmpegGraph() {
    av_frame_free(&output_);
    avfilter_graph_free(&graph_);
  }
  FFmpegGraph(const FFmpegGraph&) = delete;
  FFmpegGraph& operator=(const FFmpegGraph&) = delete;

  bool ok() const { return ok_; }
  int64_t outputs() const { return outputs_; }

  // Hands the graph `frame`, which stays the caller's, and drops what comes out. With
  // `writableCopy` the graph gets a copy of its own, so that a filter cannot skip work on a
  // shared frame. False when the graph refused it.
  bool Push(AVFrame* frame, bool writableCopy) {
    frame->pts = pts_++;
    bool pushed;
    if (writableCopy) {
      AVFrame* copy = av_frame_clone(frame);
      pushed = copy != nullptr && av_frame_make_writable(copy) >= 0 &&
               av_buffersrc_add_frame(source_, copy) >= 0;
      av_frame_free(&copy);
    } else {
      pushed = av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
    }
    while (av_buffersink_get_frame(sink_, output_) >= 0) {
      benchmark::DoNotOptimize(output_->data[0]);
      av_frame_unref(output_);
      ++outputs_;
    }
    return pushed;
  }

 private:
  AVFilterGraph* graph_;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  AVFrame* output_ = nullptr;
  bool ok_ = false;
  int64_t pts_ = 0;
  int64_t outputs_ = 0;
};

// `name`=`options` (options may be null) on random frames of the benchmark's size, each handed
// over as a writable copy.
inline void FFmpegFilter(benchmark::State& state, int32_t format, const char* name,
                         const char* options) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const AVPixelFormat pixelFormat = FFmpegFormat(format);
  const std::string description =
      options != nullptr && *options != '\0' ? std::string(name) + "=" + options : name;
  FFmpegGraph graph(width, height, pixelFormat, description.c_str());
  tovra::Frame picture(format, width, height);
  picture.FillRandom(3);
  AVFrame* input = ToAVFrame(picture, pixelFormat);
  if (!graph.ok() || input == nullptr) state.SkipWithError("libavfilter graph setup failed");
  for (auto _ : state) {
    if (!graph.ok() || input == nullptr) break;
    if (!graph.Push(input, true)) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
  }
  Report(state, picture);
  av_frame_free(&input);
}
#endif

}  // namespace bench_support
