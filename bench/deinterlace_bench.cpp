// Deinterlace's blend, interpolation and three-tap blend per 4:2:0 frame on each processor path,
// with the routines Start would pick for each plane, beside a plain frame copy (the memory
// floor). Every iteration handles one whole frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filters/deinterlace/deinterlace_kernels.h"
#include "frame/aligned_buffer.h"

namespace {

struct Path {
  const char* name;
  CpuFeatures cpu;
};
// Each path keeps the features of the one before and adds one more.
const Path kPaths[] = {
    {"plain", {false, false, false}},
    {"MMX", {true, false, false}},
    {"integerSSE", {true, true, false}},
    {"SSE2", {true, true, true}},
};

struct Plane {
  AlignedBuffer buffer;
  size_t rowBytes;
  int32_t rows;
  ptrdiff_t pitch;
  // A const Plane still hands out writable rows, because constness does not reach through the
  // buffer's pointer. The benchmarks rely on this to write into const frames.
  uint8_t* Row(int32_t y) const { return buffer.data + pitch * y; }
};

// A 4:2:0 frame with 16-byte aligned planes and pitches, as a host usually hands them over.
struct Frame {
  Frame(int32_t width, int32_t height) {
    std::mt19937 random(3);
    for (int p = 0; p < 3; ++p) {
      Plane& plane = planes[p];
      plane.rowBytes = static_cast<size_t>(p == 0 ? width : (width + 1) / 2);
      plane.rows = p == 0 ? height : (height + 1) / 2;
      // Rounds up to a multiple of 16: a 360-byte chroma row gets (360 + 15) & ~15 = 368, while
      // 720 stays 720.
      plane.pitch = static_cast<ptrdiff_t>((plane.rowBytes + 15) & ~size_t{15});
      Allocate(plane.buffer, static_cast<size_t>(plane.pitch) * plane.rows);
      // Fills the whole buffer, row padding included, from a fixed seed, so frames of equal size
      // start out identical.
      for (size_t i = 0; i < plane.buffer.size; ++i)
        plane.buffer.data[i] = static_cast<uint8_t>(random());
    }
  }
  ~Frame() {
    for (Plane& plane : planes) Free(plane.buffer);
  }
  // The destructor frees the planes, so a copied Frame would free the same buffers twice.
  Frame(const Frame&) = delete;
  Plane planes[3];
};

// The choice depends on row length and pitch, so it is made for each plane: 720 and 720 for luma,
// 360 and 368 for chroma. One pitch is passed twice because the rows read and written belong to
// the same plane or to planes of equal size.
PlaneRoutines RoutinesFor(const CpuFeatures& cpu, const Plane& plane) {
  DeinterlaceKernels kernels;
  InitDeinterlaceKernels(kernels, cpu);
  return PickPlaneRoutines(kernels, {false, true, plane.rowBytes, plane.pitch, plane.pitch});
}

void Report(benchmark::State& state, const Frame& frame) {
  size_t bytes = 0;
  // Counts picture bytes without padding, 518400 for a 720x480 frame.
  for (const Plane& plane : frame.planes) bytes += plane.rowBytes * static_cast<size_t>(plane.rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void FrameCopy(benchmark::State& state) {
  const Frame source(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const Frame destination(static_cast<int32_t>(state.range(0)),
                          static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    for (int p = 0; p < 3; ++p)
      for (int32_t y = 0; y < source.planes[p].rows; ++y)
        std::memcpy(destination.planes[p].Row(y), source.planes[p].Row(y),
                    source.planes[p].rowBytes);
    benchmark::ClobberMemory();
  }
  Report(state, source);
}

void BlendBilinear(benchmark::State& state, const CpuFeatures cpu) {
  const Frame frame(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    for (const Plane& plane : frame.planes) {
      const AverageRowsFn average = RoutinesFor(cpu, plane).averageAligned;
      // Works in place and must go downward, so that row y + 1 is still unblended when it is read.
      // Rows of 10, 20 and 40 become 15, 30 and 40; going upward, the first would become 20. The
      // last row has none below it and stays as it is. Each iteration blends the previous one's
      // output further.
      for (int32_t y = 0; y + 1 < plane.rows; ++y)
        average(plane.Row(y), plane.Row(y), plane.Row(y + 1), plane.rowBytes);
    }
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

void Interpolate(benchmark::State& state, const CpuFeatures cpu) {
  const Frame frame(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    for (const Plane& plane : frame.planes) {
      const AverageRowsFn average = RoutinesFor(cpu, plane).averageAligned;
      // Replaces each odd row by the average of its even neighbours, so 10, 99, 20 becomes 10, 15,
      // 20. Even rows are never written, so repeated iterations give the same result. With 480
      // rows the last one written is 477; row 479 has no lower neighbour and is kept.
      for (int32_t y = 1; y + 1 < plane.rows; y += 2)
        average(plane.Row(y), plane.Row(y - 1), plane.Row(y + 1), plane.rowBytes);
    }
    benchmark::ClobberMemory();
  }
  Report(state, frame);
}

void BlendTrilinear(benchmark::State& state, const CpuFeatures cpu) {
  // A second frame is needed because each output row reads the original row above, which an
  // in-place pass would already have overwritten.
  const Frame source(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const Frame destination(static_cast<int32_t>(state.range(0)),
                          static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    for (int p = 0; p < 3; ++p) {
      const Plane& in = source.planes[p];
      const Plane& out = destination.planes[p];
      const TrilinearRowFn filter = RoutinesFor(cpu, in).trilinear;
      // The first and last rows lack a neighbour on one side, so they are copied and the filter
      // covers rows 1 to rows - 2.
      std::memcpy(out.Row(0), in.Row(0), in.rowBytes);
      for (int32_t y = 1; y + 1 < in.rows; ++y)
        filter(out.Row(y), in.Row(y - 1), in.Row(y), in.Row(y + 1), in.rowBytes);
      std::memcpy(out.Row(in.rows - 1), in.Row(in.rows - 1), in.rowBytes);
    }
    benchmark::ClobberMemory();
  }
  Report(state, source);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({720, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// Registration happens during static initialization, before main. It reads kPaths, which therefore
// has to be defined earlier in the file.
const bool kRegistered = [] {
  Sizes(benchmark::RegisterBenchmark("Deinterlace/FrameCopy", FrameCopy));
  // Three filters on four paths make 12 benchmarks besides the copy, with names such as
  // Deinterlace/Interpolate/MMX.
  for (const Path& path : kPaths) {
    const std::string suffix = std::string("/") + path.name;
    Sizes(benchmark::RegisterBenchmark(("Deinterlace/BlendBilinear" + suffix).c_str(),
                                       BlendBilinear, path.cpu));
    Sizes(benchmark::RegisterBenchmark(("Deinterlace/Interpolate" + suffix).c_str(), Interpolate,
                                       path.cpu));
    Sizes(benchmark::RegisterBenchmark(("Deinterlace/BlendTrilinear" + suffix).c_str(),
                                       BlendTrilinear, path.cpu));
  }
  return true;
}();

}  // namespace
