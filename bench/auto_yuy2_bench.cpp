// Auto YUY2's 4:2:0 to 4:2:2 conversion per frame in each mode and layout, plain and SSE2, beside
// FFmpeg's interlace-aware scaler to YUYV (scale=interl=1,format=yuyv422, one thread) on the same
// frames and a plain copy of the frame's bytes, the memory floor. Every iteration is one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/geometry/yuv420_to_422.h"
#include "frame/aligned_buffer.h"

namespace {

// An interlaced 4:2:0 picture: bars moving differently in the two fields, with a little noise,
// so that the automatic mode meets combed and still places alike.
struct Source {
  int32_t width, height;
  std::vector<uint8_t> planes[3];
  // Samples per row and rows of each plane. Rows are stored without padding, so a width also
  // serves as the pitch.
  int32_t widths[3], rows[3];

  // The seed is fixed, so each run measures the same pictures.
  Source(int32_t w, int32_t h) : width(w), height(h) {
    std::mt19937 random(5);
    for (int p = 0; p < 3; ++p) {
      widths[p] = p == 0 ? w : (w + 1) / 2;
      rows[p] = p == 0 ? h : h / 2;
      planes[p].resize(static_cast<size_t>(widths[p]) * rows[p]);
      for (int32_t y = 0; y < rows[p]; ++y)
        for (int32_t x = 0; x < widths[p]; ++x) {
          // Odd rows, the second field, see the bars 6 samples further on. At x = 10 an even row
          // gives 10 / 16 = 0 and value 70, an odd row 16 / 16 = 1 and value 170, so the two
          // fields comb there; at x = 0 both give 70.
          const int shift = (y & 1) != 0 ? 6 : 0;
          const int value = ((x + shift) / 16) % 2 != 0 ? 170 : 70;
          // Noise spans -3 to 3 and the plane offset reaches 20, so samples stay between 67 and
          // 193 and the cast cannot wrap.
          planes[p][static_cast<size_t>(y) * widths[p] + x] =
              static_cast<uint8_t>(value + static_cast<int>(random() % 7) - 3 + 10 * p);
        }
    }
  }
  // The result points into the planes and owns nothing, so the Source has to outlive it.
  Picture420 Picture() const {
    return {planes[0].data(),
            planes[1].data(),
            planes[2].data(),
            widths[0],
            widths[1],
            widths[2],
            width,
            height};
  }
  // For 720x480 this is 345600 + 2 * 86400 = 518400 bytes.
  size_t Bytes() const { return planes[0].size() + planes[1].size() + planes[2].size(); }
};

// The first call builds both pictures, whichever size it asks for, and later calls share them.
// Callers fetch the source before their timed loop, which keeps that work out of the measurement.
// Any width but 720 selects the large picture.
const Source& SourceOf(int32_t w, int32_t /*h*/) {
  static const Source small(720, 480);
  static const Source large(1920, 1080);
  return w == 720 ? small : large;
}

void FrameCopy(benchmark::State& state) {
  const Source& source =
      SourceOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  std::vector<uint8_t> out(source.Bytes());
  for (auto _ : state) {
    size_t at = 0;
    for (const auto& plane : source.planes) {
      std::memcpy(out.data() + at, plane.data(), plane.size());
      at += plane.size();
    }
    // Together with the clobber below, this makes the compiler treat the output as read, so the
    // copies cannot be dropped as dead stores.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void Convert(benchmark::State& state, ChromaInterpolation mode, Layout422 layout, bool sse2) {
  const Source& source =
      SourceOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  // Chroma width rounds up, so an odd last column still gets a chroma sample.
  const int32_t w = source.width, h = source.height, cw = (w + 1) / 2;
  std::vector<uint8_t> planes[3];
  Picture422 destination{layout, {}, {}};
  if (layout == Layout422::Planar) {
    planes[0].resize(static_cast<size_t>(w) * h);
    planes[1].resize(static_cast<size_t>(cw) * h);
    planes[2].resize(static_cast<size_t>(cw) * h);
    destination.pitch[0] = w;
    destination.pitch[1] = destination.pitch[2] = cw;
  } else {
    // Packed 4:2:2 takes four bytes for two pixels and puts everything in plane 0: at width 720,
    // cw is 360 and a row is 1440 bytes. The other two pitches stay zero.
    planes[0].resize(static_cast<size_t>(4 * cw) * h);
    destination.pitch[0] = 4 * cw;
  }
  // The pointers are taken only after the resizes, since a resize may move a vector's storage.
  for (int p = 0; p < 3; ++p) destination.data[p] = planes[p].data();
  AutoYuy2Kernels kernels;
  // All three feature flags switch together, so the plain run leaves no SIMD path enabled.
  InitAutoYuy2Kernels(kernels, CpuFeatures{sse2, sse2, sse2});
  ChromaWeightTables tables;
  BuildChromaWeightTables(tables);
  AlignedBuffer flags[3];
  for (AlignedBuffer& row : flags) Allocate(row, static_cast<size_t>(w));
  // The tools hold bare pointers to the kernels, tables and flag rows, so these must live until
  // the loop ends. Building them once here keeps setup out of the per-frame time.
  const ConversionTools tools{&kernels, &tables, {flags[0].data, flags[1].data, flags[2].data}};
  for (auto _ : state) {
    Convert420To422(source.Picture(), destination, mode, 4, tools);
    benchmark::DoNotOptimize(planes[0].data());
    benchmark::ClobberMemory();
  }
  for (AlignedBuffer& row : flags) Free(row);
  state.SetItemsProcessed(state.iterations());
}

#if defined(TOVRA_HAVE_LIBAVFILTER)
// scale=interl=1 -> format=yuyv422 on the same 4:2:0 frame.
void FFmpegScaleInterlaced(benchmark::State& state) {
  const Source& source =
      SourceOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  bench_support::FFmpegGraph graph(source.width, source.height, AV_PIX_FMT_YUV420P,
                                   "scale=interl=1:threads=1,format=yuyv422");
  AVFrame* input = bench_support::NewAVFrame(source.width, source.height, AV_PIX_FMT_YUV420P);
  // A failed setup skips the fill below, which would otherwise write through a null frame. Rows
  // are copied singly because FFmpeg's linesize may be wider than the plane.
  const bool ok = graph.ok() && input != nullptr;
  for (int p = 0; p < 3 && ok; ++p)
    for (int32_t y = 0; y < source.rows[p]; ++y)
      std::memcpy(input->data[p] + static_cast<ptrdiff_t>(y) * input->linesize[p],
                  source.planes[p].data() + static_cast<size_t>(y) * source.widths[p],
                  static_cast<size_t>(source.widths[p]));
  if (!ok) state.SkipWithError("libavfilter graph setup failed");
  for (auto _ : state) {
    if (!ok) break;
    // Without a writable copy the graph takes a reference, so one input frame can be pushed again
    // in each iteration.
    if (!graph.Push(input, false)) {
      state.SkipWithError("buffersrc refused a frame");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  av_frame_free(&input);
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  // The first argument is read back as range(0), the width, and the second as range(1), the
  // height.
  benchmark->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// The lambda runs during static initialization, so the benchmarks are registered before main
// starts running them.
const bool kRegistered = [] {
  Sizes(benchmark::RegisterBenchmark("AutoYuy2/FrameCopy", FrameCopy));
#if defined(TOVRA_HAVE_LIBAVFILTER)
  Sizes(
      benchmark::RegisterBenchmark("AutoYuy2/FFmpegScaleInterlacedToYuyv", FFmpegScaleInterlaced));
#endif
  struct Mode {
    const char* name;
    ChromaInterpolation mode;
  };
  const Mode modes[] = {{"Progressive", ChromaInterpolation::Progressive},
                        {"Interlaced", ChromaInterpolation::Interlaced},
                        {"Automatic", ChromaInterpolation::Automatic}};
  struct Layout {
    const char* name;
    Layout422 layout;
  };
  const Layout layouts[] = {{"Yuyv", Layout422::Yuyv}, {"Planar", Layout422::Planar}};
  // Three modes, two layouts and two paths give 12 benchmarks, each at both sizes, with names such
  // as AutoYuy2/Automatic/Planar/SSE2.
  for (const Mode& mode : modes)
    for (const Layout& layout : layouts)
      for (const bool sse2 : {false, true})
        Sizes(benchmark::RegisterBenchmark(
            ("AutoYuy2/" + std::string(mode.name) + "/" + layout.name + (sse2 ? "/SSE2" : "/plain"))
                .c_str(),
            Convert, mode.mode, layout.layout, sse2));
  return true;
}();

}  // namespace
