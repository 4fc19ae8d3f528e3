// Smart Deinterlace and Deinterlace II per 720x480 frame, on each of their paths, beside a
// plain frame copy (the memory floor) and their FFmpeg peers on the same pictures, one thread:
// kerndeint and yadif=deint=interlaced for Smart Deinterlace, w3fdif for Deinterlace II. Every
// iteration handles one whole frame; ours include refilling the in-place frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/deinterlace/deinterlace_ii_kernels.h"
#include "filters/deinterlace/smart_deinterlace_frame.h"
#include "frame/aligned_buffer.h"

namespace {

constexpr int kFrames = 8;  // the clip loops over these
constexpr int32_t kWidth = 720, kHeight = 480;

// An interlaced clip in 32-bit B, G, R, X: bars moving differently in the two fields (combing
// where they move), a still background, a little noise.
struct Clip {
  std::vector<uint8_t> frames[kFrames];
  Clip() {
    std::mt19937 random(11);
    for (int n = 0; n < kFrames; ++n) {
      frames[n].resize(static_cast<size_t>(kWidth) * kHeight * 4);
      for (int32_t y = 0; y < kHeight; ++y) {
        const int shift = 4 * n + ((y & 1) != 0 ? 2 : 0);
        for (int32_t x = 0; x < kWidth; ++x) {
          const bool moving = y > kHeight / 4 && y < 3 * kHeight / 4;
          const int bar = (((moving ? x + shift : x) / 24) % 2) != 0 ? 190 : 50;
          for (int c = 0; c < 4; ++c)
            frames[n][(static_cast<size_t>(y) * kWidth + x) * 4 + c] =
                static_cast<uint8_t>(bar + static_cast<int>(random() % 7) - 3 + 10 * c);
        }
      }
    }
  }
};

const Clip& TheClip() {
  static const Clip clip;
  return clip;
}

constexpr size_t kRowBytes = static_cast<size_t>(kWidth) * 4;
constexpr size_t kFrameBytes = kRowBytes * kHeight;

void BM_FrameCopy(benchmark::State& state) {
  const Clip& clip = TheClip();
  std::vector<uint8_t> frame(kFrameBytes);
  uint32_t counter = 0;
  for (auto _ : state) {
    std::memcpy(frame.data(), clip.frames[counter++ % kFrames].data(), kFrameBytes);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void RunSmart(benchmark::State& state, bool integerSse) {
  const Clip& clip = TheClip();
  SmartDeinterlaceKernels kernels{};
  InitSmartDeinterlaceKernels(kernels, CpuFeatures{integerSse, integerSse, integerSse});
  const int32_t stride = CombMapStride(kWidth);
  AlignedBuffer blend, raw, clean;
  Allocate(blend, kFrameBytes);
  Allocate(raw, static_cast<size_t>(stride) * kHeight);
  Allocate(clean, static_cast<size_t>(stride) * kHeight);
  std::memset(raw.data, 0, raw.size);
  const SmartFrameWork work{SmartRoutinesOf(kernels), blend.data, raw.data, clean.data, stride};
  std::vector<uint8_t> frame(kFrameBytes);
  uint32_t counter = 0;
  for (auto _ : state) {
    std::memcpy(frame.data(), clip.frames[counter++ % kFrames].data(), kFrameBytes);
    SmartDeinterlaceFrame(work, 10, frame.data(), static_cast<ptrdiff_t>(kRowBytes), frame.data(),
                          static_cast<ptrdiff_t>(kRowBytes), kWidth, kHeight);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  Free(blend);
  Free(raw);
  Free(clean);
  state.SetItemsProcessed(state.iterations());
}
void BM_SmartDeinterlacePlain(benchmark::State& state) { RunSmart(state, false); }
void BM_SmartDeinterlaceIntegerSse(benchmark::State& state) { RunSmart(state, true); }

// The rebuild of one frame from the previous, current and next frames, as Deinterlace II's Run
// writes it into its separate destination.
void RunDeinterlaceII(benchmark::State& state, bool sse2) {
  const Clip& clip = TheClip();
  DeinterlaceIIKernels kernels{};
  InitDeinterlaceIIKernels(kernels, CpuFeatures{sse2, sse2, sse2});
  std::vector<uint8_t> out(kFrameBytes),
      kept[2] = {std::vector<uint8_t>(kFrameBytes), std::vector<uint8_t>(kFrameBytes)};
  const auto row = [](const uint8_t* base, int32_t y) { return base + kRowBytes * y; };
  const auto outRow = [&out](int32_t y) { return out.data() + kRowBytes * y; };
  const int32_t bytes = static_cast<int32_t>(kRowBytes);
  uint32_t counter = 0;
  for (auto _ : state) {
    // Keep the incoming frame as Run does, then rebuild the one before it.
    const uint8_t* next = clip.frames[(counter + 2) % kFrames].data();
    const uint8_t* m = kept[(counter + 1) % 2].data();
    const uint8_t* p = kept[counter % 2].data();
    kernels.blendKeepX(outRow(0), row(m, 0), row(m, 1), bytes);
    kernels.blendKeepX(outRow(1), row(m, 1), row(m, 2), bytes);
    for (int32_t r = 2; r <= kHeight - 4; r += 2) {
      const RebuildRows around{row(m, r - 1), row(m, r + 1),    row(p, r - 2), row(p, r),
                               row(p, r + 2), row(next, r - 2), row(next, r),  row(next, r + 2)};
      kernels.rebuildKeepX(outRow(r), around, bytes);
    }
    for (int32_t r = 3; r <= kHeight - 3; r += 2) std::memcpy(outRow(r), row(m, r), kRowBytes);
    kernels.blendKeepX(outRow(kHeight - 2), row(m, kHeight - 2), row(m, kHeight - 1), bytes);
    std::memcpy(outRow(kHeight - 1), row(m, kHeight - 1), kRowBytes);
    std::memcpy(kept[counter % 2].data(), next, kFrameBytes);
    ++counter;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_DeinterlaceIIPlain(benchmark::State& state) { RunDeinterlaceII(state, false); }
void BM_DeinterlaceIISse2(benchmark::State& state) { RunDeinterlaceII(state, true); }

#if defined(TOVRA_HAVE_LIBAVFILTER)
// buffer -> `filter` -> buffersink in a graph limited to one thread, fed the clip's frames as
// interlaced, top field first, in `format` (bgra as they are, or gbrp planes of them).
void RunFFmpeg(benchmark::State& state, const char* filter, const char* options,
               AVPixelFormat format) {
  const Clip& clip = TheClip();
  const std::string description = std::string(filter) + "=" + options;
  bench_support::FFmpegGraph graph(kWidth, kHeight, format, description.c_str());
  AVFrame* inputs[kFrames] = {};
  bool ok = graph.ok();
  for (int n = 0; n < kFrames && ok; ++n) {
    AVFrame* f = bench_support::NewAVFrame(kWidth, kHeight, format);
    ok = f != nullptr;
    if (!ok) break;
    f->interlaced_frame = 1;
    f->top_field_first = 1;
    for (int32_t y = 0; y < kHeight; ++y) {
      const uint8_t* pixels = clip.frames[n].data() + kRowBytes * y;
      if (format == AV_PIX_FMT_BGRA) {
        std::memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], pixels, kRowBytes);
        continue;
      }
      for (int32_t x = 0; x < kWidth; ++x) {  // gbrp: planes G, B, R
        f->data[0][static_cast<ptrdiff_t>(y) * f->linesize[0] + x] = pixels[4 * x + 1];
        f->data[1][static_cast<ptrdiff_t>(y) * f->linesize[1] + x] = pixels[4 * x + 0];
        f->data[2][static_cast<ptrdiff_t>(y) * f->linesize[2] + x] = pixels[4 * x + 2];
      }
    }
    inputs[n] = f;
  }
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  int64_t counter = 0;
  for (auto _ : state) {
    if (!ok) break;
    if (!graph.Push(inputs[counter++ % kFrames], false)) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
  }
  state.counters["outputs"] = static_cast<double>(graph.outputs());
  state.SetItemsProcessed(state.iterations());
  for (AVFrame*& f : inputs) av_frame_free(&f);
}
void BM_FFmpegKerndeint(benchmark::State& state) {
  RunFFmpeg(state, "kerndeint", "thresh=10", AV_PIX_FMT_BGRA);
}
void BM_FFmpegYadifInterlaced(benchmark::State& state) {
  RunFFmpeg(state, "yadif", "mode=0:parity=tff:deint=interlaced", AV_PIX_FMT_GBRP);
}
void BM_FFmpegW3fdif(benchmark::State& state) {
  RunFFmpeg(state, "w3fdif", "filter=complex:deint=all", AV_PIX_FMT_GBRP);
}
#endif

BENCHMARK(BM_FrameCopy)->Name("SmartDeinterlace/FrameCopy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmartDeinterlacePlain)->Name("SmartDeinterlace/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmartDeinterlaceIntegerSse)
    ->Name("SmartDeinterlace/integerSSE")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeinterlaceIIPlain)->Name("DeinterlaceII/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeinterlaceIISse2)->Name("DeinterlaceII/SSE2")->Unit(benchmark::kMicrosecond);
#if defined(TOVRA_HAVE_LIBAVFILTER)
BENCHMARK(BM_FFmpegKerndeint)
    ->Name("SmartDeinterlace/FFmpegKerndeint")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFmpegYadifInterlaced)
    ->Name("SmartDeinterlace/FFmpegYadifInterlaced")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFmpegW3fdif)->Name("DeinterlaceII/FFmpegW3fdif")->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
