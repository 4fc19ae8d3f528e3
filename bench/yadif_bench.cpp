// Yadif (Deinterlace modes 5 and 6) per 4:2:0 frame, plain, SSE2 and AVX2, beside FFmpeg's yadif
// (mode 0, top field first, one thread) on the same frames and a plain frame copy, the memory
// floor. Every iteration handles one frame; ours includes refilling the in-place buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "filters/deinterlace/yadif.h"

namespace {

constexpr int kFrames = 8;  // the clip loops over these

// Rows are packed without padding: row y starts at y * width, which is why the width also serves
// as the pitch below.
struct Plane {
  std::vector<uint8_t> bytes;
  int32_t width, height;
};

// An interlaced clip: a picture moving differently in its two fields, with a little noise.
struct Clip {
  int32_t width, height;
  std::vector<Plane> frames[kFrames];

  // Draws a checkerboard of 8x8 blocks that slides sideways by 3 samples a frame. The generator
  // has a fixed seed, so each run of the program measures the same picture.
  Clip(int32_t w, int32_t h) : width(w), height(h) {
    std::mt19937 random(7);
    for (int n = 0; n < kFrames; ++n) {
      for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are halved rounding up, so an odd luma size still has its last column and
        // row covered.
        const int32_t pw = plane == 0 ? w : (w + 1) / 2;
        const int32_t ph = plane == 0 ? h : (h + 1) / 2;
        Plane p{std::vector<uint8_t>(static_cast<size_t>(pw) * ph), pw, ph};
        for (int32_t y = 0; y < ph; ++y) {
          // In frame 1 the even rows are shifted by 3 and the odd rows by 5, while frame 2 has its
          // even rows at 6: the odd rows are the later field, which matches top field first.
          const int shift = 3 * n + ((y & 1) != 0 ? 2 : 0);  // the fields sit half a frame apart
          for (int32_t x = 0; x < pw; ++x) {
            const int value = ((x + shift) / 8 + y / 8) % 2 != 0 ? 180 : 60;
            // Stays within a byte: the lowest value is 60 - 4 = 56 in plane 0, the highest 180 + 4
            // + 40 = 224 in plane 2.
            p.bytes[static_cast<size_t>(y) * pw + x] =
                static_cast<uint8_t>(value + static_cast<int>(random() % 9) - 4 + 20 * plane);
          }
        }
        frames[n].push_back(std::move(p));
      }
    }
  }
};

// Both clips are built on the first call, whichever is asked for, and callers fetch theirs before
// the timed loop. A size other than 720x480 gets the large clip, so a size added to Sizes needs a
// clip here too.
const Clip& ClipOf(int32_t w, int32_t h) {
  static const Clip small(720, 480);
  static const Clip large(1920, 1080);
  return w == 720 && h == 480 ? small : large;
}

// Frame 0 can speak for the whole clip because its frames share their plane sizes. Source and
// destination get the same geometry and mode, as the filter works in place.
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

// Times one set of kernels over the clip. The history is cleared, allocated and reset in that
// order before the loop and freed after it, so none of that is timed.
void RunOurs(benchmark::State& state, bool sse2, bool avx2) {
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
    // Sized once, before the raw pointers are taken: resizing a buffer later could move it and
    // leave frame.data dangling.
    buffers[plane].resize(clip.frames[0][plane].bytes.size());
    frame.data[plane] = buffers[plane].data();
    frame.pitch[plane] = clip.frames[0][plane].width;
  }
  YadifKernels kernels;
  InitYadifKernels(kernels, CpuFeatures{false, false, sse2, avx2});
  // The options hold a pointer to the kernels, so these must be filled in and must outlive the
  // loop.
  const YadifOptions options{false, true, ModeYUV420Planar, &kernels};
  uint32_t counter = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter % kFrames];
    // The buffer holds the previous result by now, so the next input has to be copied in.
    // BM_FrameCopy times this same copy, so the difference between the two is roughly the filter's
    // own cost.
    for (int plane = 0; plane < 3; ++plane)
      std::memcpy(buffers[plane].data(), input[plane].bytes.data(), buffers[plane].size());
    // The last argument is true for the first frame. When the clip wraps from frame 7 to frame 0
    // it stays false, and the history simply runs on across the jump.
    RunYadif(history, options, frame, layout, counter == 0);
    benchmark::DoNotOptimize(buffers[0].data());
    benchmark::ClobberMemory();
    ++counter;
  }
  FreeYadifHistory(history);
  // One item is one frame, so the reported items per second are frames per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_YadifPlain(benchmark::State& state) { RunOurs(state, false, false); }
void BM_YadifSse2(benchmark::State& state) { RunOurs(state, true, false); }
void BM_YadifAvx2(benchmark::State& state) {
  // Checked before any work, because executing AVX2 instructions on a processor without them
  // raises an illegal-instruction fault.
  if (!ProcessorHasAvx2()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  RunOurs(state, true, true);
}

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
// yadif=mode=0:parity=tff on the clip's frames.
void BM_FFmpegYadif(benchmark::State& state) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  bench_support::FFmpegGraph graph(clip.width, clip.height, AV_PIX_FMT_YUV420P,
                                   "yadif=mode=0:parity=tff");
  // Starts out all null, so the clean-up loop at the end also works when setup stops early:
  // av_frame_free accepts a pointer to null.
  AVFrame* inputs[kFrames] = {};
  bool ok = graph.ok();
  for (int n = 0; n < kFrames && ok; ++n) {
    AVFrame* f = bench_support::NewAVFrame(clip.width, clip.height, AV_PIX_FMT_YUV420P);
    ok = f != nullptr;
    for (int plane = 0; plane < 3 && ok; ++plane) {
      const Plane& p = clip.frames[n][plane];
      // Copied row by row because FFmpeg may pad its rows, making linesize larger than the plane's
      // width.
      for (int32_t y = 0; y < p.height; ++y)
        std::memcpy(f->data[plane] + static_cast<ptrdiff_t>(y) * f->linesize[plane],
                    p.bytes.data() + static_cast<size_t>(y) * p.width, p.width);
    }
    inputs[n] = f;
  }
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t counter = 0;
  for (auto _ : state) {
    // After a failed setup some inputs may be null, so nothing is pushed.
    if (!ok) break;
    if (!graph.Push(inputs[counter++ % kFrames], false)) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
  }
  // The graph's own output count, shown beside the items, which count iterations.
  state.counters["outputs"] = static_cast<double>(graph.outputs());
  state.SetItemsProcessed(state.iterations());
  for (AVFrame*& f : inputs) av_frame_free(&f);
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FrameCopy)->Apply(Sizes);
BENCHMARK(BM_YadifPlain)->Apply(Sizes);
BENCHMARK(BM_YadifSse2)->Apply(Sizes);
BENCHMARK(BM_YadifAvx2)->Apply(Sizes);
#if defined(TOVRA_HAVE_LIBAVFILTER)
BENCHMARK(BM_FFmpegYadif)->Apply(Sizes);
#endif

}  // namespace
