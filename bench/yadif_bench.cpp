// Yadif (Deinterlace modes 5 and 6) per 4:2:0 frame, plain and SSE2, beside FFmpeg's yadif
// (mode 0, top field first, one thread) on the same frames and a plain frame copy, the memory
// floor. Every iteration handles one frame; ours includes refilling the in-place buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "filters/deinterlace/yadif.h"

#if defined(TOVRA_HAVE_LIBAVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}
#endif

namespace {

constexpr int kFrames = 8;  // the clip loops over these

struct Plane {
  std::vector<uint8_t> bytes;
  int32_t width, height;
};

// An interlaced clip: a picture moving differently in its two fields, with a little noise.
struct Clip {
  int32_t width, height;
  std::vector<Plane> frames[kFrames];

  Clip(int32_t w, int32_t h) : width(w), height(h) {
    std::mt19937 random(7);
    for (int n = 0; n < kFrames; ++n) {
      for (int plane = 0; plane < 3; ++plane) {
        const int32_t pw = plane == 0 ? w : (w + 1) / 2;
        const int32_t ph = plane == 0 ? h : (h + 1) / 2;
        Plane p{std::vector<uint8_t>(static_cast<size_t>(pw) * ph), pw, ph};
        for (int32_t y = 0; y < ph; ++y) {
          const int shift = 3 * n + ((y & 1) != 0 ? 2 : 0);  // the fields sit half a frame apart
          for (int32_t x = 0; x < pw; ++x) {
            const int value = ((x + shift) / 8 + y / 8) % 2 != 0 ? 180 : 60;
            p.bytes[static_cast<size_t>(y) * pw + x] =
                static_cast<uint8_t>(value + static_cast<int>(random() % 9) - 4 + 20 * plane);
          }
        }
        frames[n].push_back(std::move(p));
      }
    }
  }
};

const Clip& ClipOf(int32_t w, int32_t h) {
  static const Clip small(720, 480);
  static const Clip large(1920, 1080);
  return w == 720 && h == 480 ? small : large;
}

FrameLayout LayoutFor(const Clip& clip) {
  FrameLayout layout{};
  layout.workMode = layout.sourceMode = layout.destinationMode = ModeYUV420Planar;
  for (int plane = 0; plane < 3; ++plane) {
    const Plane& p = clip.frames[0][plane];
    for (PictureLayout* picture : {&layout.source, &layout.destination}) {
      picture->width[plane] = p.width;
      picture->height[plane] = p.height;
      picture->pitch[plane] = p.width;
      picture->size[plane] = p.width * p.height;
    }
  }
  return layout;
}

void RunOurs(benchmark::State& state, bool sse2) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const FrameLayout layout = LayoutFor(clip);
  YadifHistory history;
  ClearYadifHistory(history);
  if (!AllocateYadifHistory(history, layout)) {
    state.SkipWithError("out of memory");
    return;
  }
  ResetYadifRing(history);
  std::vector<uint8_t> buffers[3];
  FramePlanes frame{};
  for (int plane = 0; plane < 3; ++plane) {
    buffers[plane].resize(clip.frames[0][plane].bytes.size());
    frame.data[plane] = buffers[plane].data();
    frame.pitch[plane] = clip.frames[0][plane].width;
  }
  YadifKernels kernels;
  InitYadifKernels(kernels, CpuFeatures{false, false, sse2});
  const YadifOptions options{false, true, ModeYUV420Planar, &kernels};
  uint32_t counter = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter % kFrames];
    for (int plane = 0; plane < 3; ++plane)
      std::memcpy(buffers[plane].data(), input[plane].bytes.data(), buffers[plane].size());
    RunYadif(history, options, frame, layout, counter == 0);
    benchmark::DoNotOptimize(buffers[0].data());
    benchmark::ClobberMemory();
    ++counter;
  }
  FreeYadifHistory(history);
  state.SetItemsProcessed(state.iterations());
}

void BM_YadifPlain(benchmark::State& state) { RunOurs(state, false); }
void BM_YadifSse2(benchmark::State& state) { RunOurs(state, true); }

void BM_FrameCopy(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  std::vector<uint8_t> buffers[3];
  for (int plane = 0; plane < 3; ++plane) buffers[plane].resize(clip.frames[0][plane].bytes.size());
  uint32_t counter = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter++ % kFrames];
    for (int plane = 0; plane < 3; ++plane)
      std::memcpy(buffers[plane].data(), input[plane].bytes.data(), buffers[plane].size());
    benchmark::DoNotOptimize(buffers[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
// buffer -> yadif=mode=0:parity=tff -> buffersink, in a graph limited to one thread.
void BM_FFmpegYadif(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  AVFilterGraph* graph = avfilter_graph_alloc();
  graph->nb_threads = 1;
  AVFilterContext* source = nullptr;
  AVFilterContext* yadif = nullptr;
  AVFilterContext* sink = nullptr;
  char arguments[128];
  std::snprintf(arguments, sizeof arguments,
                "video_size=%dx%d:pix_fmt=yuv420p:time_base=1/25:pixel_aspect=1/1", clip.width,
                clip.height);
  bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments,
                                         nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&yadif, avfilter_get_by_name("yadif"), "yadif",
                                         "mode=0:parity=tff", nullptr, graph) >= 0 &&
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                         nullptr, graph) >= 0 &&
            avfilter_link(source, 0, yadif, 0) >= 0 && avfilter_link(yadif, 0, sink, 0) >= 0 &&
            avfilter_graph_config(graph, nullptr) >= 0;
  AVFrame* inputs[kFrames] = {};
  for (int n = 0; n < kFrames && ok; ++n) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = clip.width;
    f->height = clip.height;
    ok = av_frame_get_buffer(f, 32) >= 0;
    for (int plane = 0; plane < 3 && ok; ++plane) {
      const Plane& p = clip.frames[n][plane];
      for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane],
                    p.bytes.data() + static_cast<size_t>(y) * p.width, p.width);
    }
    inputs[n] = f;
  }
  AVFrame* output = av_frame_alloc();
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t counter = 0;
  int64_t outputs = 0;
  for (auto _ : state) {
    if (!ok) break;
    AVFrame* input = inputs[counter % kFrames];
    input->pts = counter++;
    if (av_buffersrc_add_frame_flags(source, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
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

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FrameCopy)->Apply(Sizes);
BENCHMARK(BM_YadifPlain)->Apply(Sizes);
BENCHMARK(BM_YadifSse2)->Apply(Sizes);
#if defined(TOVRA_HAVE_LIBAVFILTER)
BENCHMARK(BM_FFmpegYadif)->Apply(Sizes);
#endif

}  // namespace
