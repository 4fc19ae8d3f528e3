// The kernel check: every row routine that a processor path puts in a filter's kernel table is
// run beside the plain routine of the same slot on random rows of widths 1 to 67 at odd offsets,
// and must give the same bytes, write nothing outside its rows and leave its inputs alone.
//
// A filter joins with one file, tests/kernels/<filter>_check.cpp, that registers its table, its
// init, and one line per routine saying how the routine is called:
//
//   using kernel_check::Rows;
//   const kernel_check::Registration kMine{"Mine", &InitMineKernels, {
//       kernel_check::Routine("average", &MineKernels::average, {.inputs = 2},
//           [](auto f, Rows& r) { f(r.out(0), r.in(0), r.in(1), r.n); }),
//   }};
//
// The same registrations drive the checks (kernel_check_test.cpp) and the timing of each
// routine against its plain one (bench/kernel_timing_main.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/cpu_features.h"

namespace kernel_check {

// How the random bytes of every row are drawn: the full range, a few levels so that
// comparisons often tie, or a narrow band so that clamps reach both bounds.
enum class Values : uint8_t { Full, FewLevels, Narrow };

// Where a routine may write past the n bytes of its output rows.
enum class Writes : uint8_t {
  Exactly,       // nothing past n
  UpTo16Blocks,  // up to the next multiple of 16 bytes
};

struct Shape {
  int inputs = 2;
  int outputs = 1;
  Writes writes = Writes::Exactly;
  bool aligned = false;  // every row must start on a 16-byte boundary
  // Also run with output `inPlaceOutput` written over input `inPlaceInput` (-1: never).
  int inPlaceOutput = -1;
  int inPlaceInput = -1;
};

// The rows of one call. Every row has random bytes on both sides that a routine may read (up to
// kMargin bytes) but must not write.
class Rows {
 public:
  static constexpr int32_t kMargin = 48;

  struct Row {
    std::vector<uint8_t> bytes;  // never reallocated: `start` stays where it was placed
    size_t start;
    uint8_t* data() { return bytes.data() + start; }
  };

  Rows(const Shape& shape, int32_t width, int offset, Values values, std::mt19937& random);
  Rows(const Rows&) = delete;

  uint8_t* in(int i) { return inputs[static_cast<size_t>(i)].data(); }
  uint8_t* out(int j);
  // Zeroed memory of at least `bytes` bytes, 16-byte aligned, for the routine's own use.
  uint8_t* scratch(size_t bytes);

  int32_t n;  // bytes per row
  std::vector<Row> inputs, outputs;
  std::vector<int> outputOver;  // per output: the input it is written over, or -1
  std::vector<uint8_t> scratchBytes;
};

// A routine as the check and the timing see it: the path's and the plain call on the same rows.
struct Replaced {
  std::string name;
  Shape shape;
  std::function<void(Rows&)> prepare;  // adjusts the random inputs; may be empty
  std::function<void(Rows&)> plain;
  std::function<void(Rows&)> path;
};

template <class Table>
struct Line {
  std::string name;
  Shape shape;
  std::function<bool(const Table&, const Table&)> same;  // both tables hold the same routine
  std::function<void(const Table&, Rows&)> call;
  std::function<void(Rows&)> prepare;
};

// A routine reached through a getter (slots in arrays) ...
template <class Table, class Get, class Call>
Line<Table> RoutineAt(std::string name, Get get, Shape shape, Call call,
                      std::function<void(Rows&)> prepare = {}) {
  return {
      std::move(name), shape, [get](const Table& a, const Table& b) { return get(a) == get(b); },
      [get, call](const Table& table, Rows& rows) { call(get(table), rows); }, std::move(prepare)};
}

// ... or its member of the table.
template <class Table, class Fn, class Call>
Line<Table> Routine(std::string name, Fn Table::*slot, Shape shape, Call call,
                    std::function<void(Rows&)> prepare = {}) {
  return RoutineAt<Table>(
      std::move(name), [slot](const Table& table) { return table.*slot; }, shape, call,
      std::move(prepare));
}

struct Entry {
  std::string filter;
  // The routines that the paths of `cpu` put in place of the plain ones.
  std::function<std::vector<Replaced>(const CpuFeatures&)> replaced;
};

void Add(Entry entry);
const std::vector<Entry>& Entries();

// The one list of processor-flag sets: every combination the host can report.
struct FlagSet {
  const char* name;
  CpuFeatures cpu;
};
const std::vector<FlagSet>& FlagSets();

template <class Table>
struct Registration {
  Registration(std::string filter, void (*init)(Table&, const CpuFeatures&),
               std::vector<Line<Table>> lines) {
    Add({std::move(filter), [init, lines](const CpuFeatures& cpu) {
           Table plain{}, path{};
           init(plain, CpuFeatures{});
           init(path, cpu);
           std::vector<Replaced> replaced;
           for (const Line<Table>& line : lines) {
             if (line.same(plain, path)) continue;
             const auto call = line.call;
             replaced.push_back({line.name, line.shape, line.prepare,
                                 [call, plain](Rows& rows) { call(plain, rows); },
                                 [call, path](Rows& rows) { call(path, rows); }});
           }
           return replaced;
         }});
  }
};

// Runs one replaced routine beside its plain twin over every width, offset and value draw;
// answers what went wrong (nothing when they agree everywhere).
std::vector<std::string> Check(const Replaced& routine);

}  // namespace kernel_check
