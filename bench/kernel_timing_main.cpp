// Times every routine that a processor path puts in a kernel table against the plain routine
// of the same slot, on rows of 720 and 1920 bytes, for each processor-flag set of the kernel
// check. Names read <filter>/<flags>/<routine>/<plain|path>/<bytes>.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "tests/kernels/kernel_check.h"

namespace {

void Time(benchmark::State& state, const kernel_check::Replaced& routine, bool path) {
  std::mt19937 random(1);
  kernel_check::Rows rows(routine.shape, static_cast<int32_t>(state.range(0)), 0,
                          kernel_check::Values::Full, random);
  if (routine.prepare) routine.prepare(rows);
  const auto& call = path ? routine.path : routine.plain;
  for (auto _ : state) {
    call(rows);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
  for (const kernel_check::Entry& entry : kernel_check::Entries()) {
    for (const kernel_check::FlagSet& flags : kernel_check::FlagSets()) {
      for (const kernel_check::Replaced& routine : entry.replaced(flags.cpu)) {
        const std::string name = entry.filter + "/" + flags.name + "/" + routine.name;
        for (const bool path : {false, true})
          benchmark::RegisterBenchmark(
              (name + (path ? "/path" : "/plain")).c_str(),
              [routine, path](benchmark::State& state) { Time(state, routine, path); })
              ->Arg(720)
              ->Arg(1920);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
