// IVTC per 4:2:0 frame on a 3:2-telecined clip, plain and with integer SSE and SSE2, at 720x480
// and 1920x1080 (large-frame mode); then IVTC followed by Remove Frames Config(4, 1, 5), the
// chain that gives back the film as FFmpeg's fieldmatch + decimate does. That one and the plain
// frame copy of the same clip run in ivtc_manual_bench.cpp (BM_FFmpegFieldmatchDecimate,
// BM_IvtcManualFrameCopy), in the same program run: --benchmark_filter='Ivtc|Fieldmatch' shows
// them side by side. Every iteration takes one source frame.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/telecined_clip.h"
#include "filters/framerate/remove_frames.h"
#include "filters/telecine/ivtc.h"
#include "frame/module_state.h"

namespace {

using telecined_clip::Clip;
using telecined_clip::ClipOf;
using telecined_clip::DescribeFrame;
using telecined_clip::kFrames;
using telecined_clip::Plane;

[[noreturn]] void Fail(const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::fprintf(stderr, "IVTC refused to start: ");
  std::vfprintf(stderr, format, values);
  va_end(values);
  std::abort();
}
[[noreturn]] void FailOutOfMemory() { Fail("%s", "out of memory"); }
int32_t gCpuFlags = 0;
int32_t CpuFlagsOfTheRun() { return gCpuFlags; }
bool NoMmx() { return false; }

// Remove Frames after IVTC: IVTC takes every source frame (its lag keeps the host feeding it);
// Remove Frames names, for each of its output frames, the IVTC frame it passes on, and leaves
// the pixels alone. `removeFrames` false measures IVTC alone.
void RunIvtc(benchmark::State& state, bool removeFrames) {
  const Clip& clip =
      ClipOf(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  gCpuFlags = static_cast<int32_t>(state.range(2));
  SetHostApiVersionForTesting(14);
  HostFunctions host{};
  host.reportError = &Fail;
  host.reportOutOfMemory = &FailOutOfMemory;
  host.cpuFlags = &CpuFlagsOfTheRun;
  host.mmxEnabled = &NoMmx;
  FrameBitmap source{}, destination{};
  Pixmap sourcePixmap{}, destinationPixmap{};
  PixmapLayout sourceLayout{}, destinationLayout{};
  DescribeFrame(source, sourcePixmap, sourceLayout, clip);
  DescribeFrame(destination, destinationPixmap, destinationLayout, clip);
  std::vector<uint8_t> output[3];
  for (int plane = 0; plane < 3; ++plane) output[plane].resize(clip.frames[0][plane].bytes.size());
  destinationPixmap.data = output[0].data();
  destinationPixmap.data2 = output[1].data();
  destinationPixmap.data3 = output[2].data();
  FilterActivation activation{};
  activation.source = &source;
  activation.destination = &destination;

  TOVRA_IVTC filter;
  filter.activation = &activation;
  filter.hostFunctions = &host;
  filter.Init();
  filter.Start();
  // Remove Frames works in place on IVTC's output.
  FilterActivation chained{};
  chained.source = chained.destination = &destination;
  TOVRA_RemoveFrames remove;
  remove.activation = &chained;
  remove.hostFunctions = &host;
  remove.settings = {4, 1, 5};
  if (removeFrames) remove.Start();
  int64_t counter = 0, passed = 0, outputs = 0;
  for (auto _ : state) {
    const std::vector<Plane>& input = clip.frames[counter % kFrames];
    sourcePixmap.data = const_cast<uint8_t*>(input[0].bytes.data());
    sourcePixmap.data2 = const_cast<uint8_t*>(input[1].bytes.data());
    sourcePixmap.data3 = const_cast<uint8_t*>(input[2].bytes.data());
    filter.Run();
    const int64_t ivtcFrame = counter++ - TOVRA_IVTC::kLag;  // the frame IVTC just wrote
    if (removeFrames && ivtcFrame >= 0 &&
        TOVRA_RemoveFrames::SourceFrame(remove.settings, passed) == ivtcFrame) {
      remove.Run();
      ++passed;
      ++outputs;
    } else if (!removeFrames && ivtcFrame >= 0) {
      ++outputs;
    }
    benchmark::DoNotOptimize(output[0].data());
    benchmark::ClobberMemory();
  }
  if (removeFrames) remove.End();
  filter.End();
  state.counters["outputs"] = static_cast<double>(outputs);
  state.SetItemsProcessed(state.iterations());
}

void BM_Ivtc(benchmark::State& state) { RunIvtc(state, false); }
void BM_IvtcRemoveFrames(benchmark::State& state) { RunIvtc(state, true); }

void Paths(benchmark::internal::Benchmark* b) {
  for (int64_t flags : {0, CpuIntegerSse | CpuSse2}) {
    b->Args({720, 480, flags});
    b->Args({1920, 1080, flags});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Ivtc)->Apply(Paths);
BENCHMARK(BM_IvtcRemoveFrames)->Apply(Paths);

}  // namespace
