// IVTC Manual per 4:2:0 frame on a 3:2-telecined clip described by a one-line sequence file,
// beside FFmpeg's field matching and decimation (fieldmatch then decimate, one thread) on the
// same frames and a plain frame copy, the memory floor. Every iteration takes one source frame.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/telecined_clip.h"
#include "filters/telecine/ivtc_manual.h"
#include "frame/module_state.h"

#if defined(TOVRA_HAVE_LIBAVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}
#endif

namespace {

using telecined_clip::Clip;
using telecined_clip::ClipOf;
using telecined_clip::DescribeFrame;
using telecined_clip::kFrames;
using telecined_clip::Plane;

// Installed as the host's reportError, so a filter that calls it ends the whole program: the
// message goes to stderr and abort() follows, and no timing is printed for a filter that never
// started.
[[noreturn]] void Fail(const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::fprintf(stderr, "IVTC Manual refused to start: ");
  std::vfprintf(stderr, format, values);
  va_end(values);
  std::abort();
}
[[noreturn]] void FailOutOfMemory() { Fail("%s", "out of memory"); }
// Zero flags together with NoMmx tell the filter that the processor offers no extensions, so this
// run stands for the plain path.
int32_t NoCpuFlags() { return 0; }
bool NoMmx() { return false; }

// Builds by hand the host side a filter expects: function table, source and destination
// descriptions, activation. The timed loop then only repoints the source planes and calls Run(),
// so no frame copy is counted. The locals are linked by raw pointers and must outlive the filter's
// End().
void BM_IvtcManual(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const std::string path =
      (std::filesystem::temp_directory_path() / "tovra_bench_sequence.txt").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the filter is given its name.
  std::ofstream(path) << "0 4000000000 2\n";
  SetHostApiVersionForTesting(14);
  HostFunctions host{};
  host.reportError = &Fail;
  host.reportOutOfMemory = &FailOutOfMemory;
  host.cpuFlags = &NoCpuFlags;
  host.mmxEnabled = &NoMmx;
  FrameBitmap source{}, destination{};
  Pixmap sourcePixmap{}, destinationPixmap{};
  PixmapLayout sourceLayout{}, destinationLayout{};
  DescribeFrame(source, sourcePixmap, sourceLayout, clip);
  DescribeFrame(destination, destinationPixmap, destinationLayout, clip);
  std::vector<uint8_t> output[3];
  // Each output plane takes its size from frame 0 of the clip, and the destination pixmap points
  // into these vectors, so they must not be resized again while the filter runs.
  for (int plane = 0; plane < 3; ++plane) output[plane].resize(clip.frames[0][plane].bytes.size());
  destinationPixmap.data = output[0].data();
  destinationPixmap.data2 = output[1].data();
  destinationPixmap.data3 = output[2].data();
  FilterActivation activation{};
  activation.source = &source;
  activation.destination = &destination;

  TOVRA_IVTC_Manual filter;
  filter.activation = &activation;
  filter.hostFunctions = &host;
  filter.Init();
  // snprintf cuts a path longer than the field and still ends it with a null.
  std::snprintf(filter.settings.fileName, kPathFieldSize, "%s", path.c_str());
  filter.Start();
  uint32_t counter = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter++ % kFrames];
    // The cast only satisfies the pixmap's non-const pointers. The clip is const and its frames
    // come round again every kFrames iterations, so the source must stay unwritten.
    sourcePixmap.data = const_cast<uint8_t*>(input[0].bytes.data());
    sourcePixmap.data2 = const_cast<uint8_t*>(input[1].bytes.data());
    sourcePixmap.data3 = const_cast<uint8_t*>(input[2].bytes.data());
    filter.Run();
    benchmark::DoNotOptimize(output[0].data());
    benchmark::ClobberMemory();
  }
  filter.End();
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

void BM_IvtcManualFrameCopy(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  std::vector<uint8_t> buffers[3];
  for (int plane = 0; plane < 3; ++plane) buffers[plane].resize(clip.frames[0][plane].bytes.size());
  uint32_t counter = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter++ % kFrames];
    // The byte count is that of frame 0's plane, so every frame of the clip must have planes at
    // least that large.
    for (int plane = 0; plane < 3; ++plane)
      std::memcpy(buffers[plane].data(), input[plane].bytes.data(), buffers[plane].size());
    benchmark::DoNotOptimize(buffers[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
// buffer -> fieldmatch=order=tff -> decimate -> buffersink, in a graph limited to one thread.
void BM_FFmpegFieldmatchDecimate(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  // The thread limit has to be set before the first filter is added to the graph.
  AVFilterGraph* graph = avfilter_graph_alloc();
  graph->nb_threads = 1;
  AVFilterContext* source = nullptr;
  AVFilterContext* match = nullptr;
  AVFilterContext* decimate = nullptr;
  AVFilterContext* sink = nullptr;
  char arguments[128];
  // One tick of this time base is 1001/30000 s, exactly one frame, so a pts that grows by 1 per
  // frame matches the frame rate.
  std::snprintf(arguments, sizeof arguments,
                "video_size=%dx%d:pix_fmt=yuv420p:time_base=1001/30000:"
                "frame_rate=30000/1001:pixel_aspect=1/1",
                clip.width, clip.height);
  // The && chain stops at the first step that fails, so no later call sees a context that was not
  // created.
  bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&match, avfilter_get_by_name("fieldmatch"), "match",
                                         "order=tff", nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&decimate, avfilter_get_by_name("decimate"), "decimate",
                                         nullptr, nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, graph) >= 0 &&
            avfilter_link(source, 0, match, 0) >= 0 && avfilter_link(match, 0, decimate, 0) >= 0 &&
            avfilter_link(decimate, 0, sink, 0) >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
  AVFrame* inputs[kFrames] = {};
  for (int n = 0; n < kFrames && ok; ++n) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = clip.width;
    f->height = clip.height;
    ok = av_frame_get_buffer(f, 32) >= 0;
    for (int plane = 0; plane < 3 && ok; ++plane) {
      const Plane& p = clip.frames[n][plane];
      // Rows are copied singly because linesize may exceed the width: a 360-byte chroma row of a
      // 720-wide frame is no multiple of 32 and gets padding, while the clip's rows are packed.
      for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane],
                    p.bytes.data() + static_cast<size_t>(y) * p.width, p.width);
    }
    // Stored even when the buffer allocation failed, so the cleanup loop frees it; slots never
    // reached stay null, which av_frame_free accepts.
    inputs[n] = f;
  }
  AVFrame* output = av_frame_alloc();
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t counter = 0;
  int64_t outputs = 0;
  for (auto _ : state) {
    if (!ok) break;
    AVFrame* input = inputs[counter % kFrames];
    // The pts keeps counting when the clip starts over, so timestamps never jump back: frame 0
    // returns with pts kFrames on the second lap.
    input->pts = counter++;
    // KEEP_REF makes the graph take its own reference and leaves the input with this function,
    // which sends it again on the next lap.
    if (av_buffersrc_add_frame_flags(source, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
    // One input may yield no output or several, so the sink is drained until it has nothing ready.
    // By default decimate drops one frame in five, so 10 inputs give about 8 outputs, less what
    // the graph still holds. Each output is unreferenced before the AVFrame is reused.
    while (av_buffersink_get_frame(sink, output) >= 0) {
      benchmark::DoNotOptimize(output->data[0]);
      av_frame_unref(output);
      ++outputs;
    }
  }
  state.counters["outputs"] = static_cast<double>(outputs);
  state.SetItemsProcessed(state.iterations());
  av_frame_free(&output);
  for (AVFrame*& f : inputs) av_frame_free(&f);
  avfilter_graph_free(&graph);
}
#endif

// The two arguments arrive as range(0), the width, and range(1), the height.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_IvtcManualFrameCopy)->Apply(Sizes);
BENCHMARK(BM_IvtcManual)->Apply(Sizes);
#if defined(TOVRA_HAVE_LIBAVFILTER)
BENCHMARK(BM_FFmpegFieldmatchDecimate)->Apply(Sizes);
#endif

}  // namespace
