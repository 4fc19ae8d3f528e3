/*
 * Runs a processor path's routine and its plain twin on the same random bytes and reports
 * differences as text. Registrations fill one list through Add; a caller walks Entries and
 * FlagSets, asks an entry for its replaced routines and hands them to Check. Check loops over
 * value draws, offsets and widths, and CheckOne handles one combination. Both runs share a single
 * Rows object, so its buffers must be put back from snapshots between them.
 */
#include "tests/kernels/kernel_check.h"

#include <algorithm>
#include <cstring>

namespace kernel_check {
namespace {

constexpr int32_t kMaxWidth = 67;
// Offset 0 has to stay in this list: aligned routines skip the others and would otherwise run no
// case.
const int kOffsets[] = {1, 3, 7, 13, 0};
constexpr size_t kMostFailures = 8;

// Takes the engine's raw output, whose sequence the standard fixes, so the rows repeat from run to
// run. FewLevels gives 0, 100 or 200; Narrow gives 120 to 128.
uint8_t Draw(std::mt19937& random, Values values) {
  switch (values) {
    case Values::FewLevels:
      return static_cast<uint8_t>((random() % 3) * 100);
    case Values::Narrow:
      return static_cast<uint8_t>(120 + random() % 9);
    default:
      return static_cast<uint8_t>(random());
  }
}

// A row of random bytes, `offset` bytes past a 16-byte boundary, with margins on both sides.
Rows::Row MakeRow(int32_t width, int offset, Values values, std::mt19937& random) {
  // The row starts at most 48 + 15 + 15 = 78 bytes in, which leaves at least 66 of the 144 + width
  // bytes after it: a full margin even past a write rounded up to 16.
  Rows::Row row{std::vector<uint8_t>(static_cast<size_t>(2 * Rows::kMargin + 16 + 16 + width + 16)),
                0};
  for (uint8_t& byte : row.bytes) byte = Draw(random, values);
  const auto base = reinterpret_cast<uintptr_t>(row.bytes.data() + Rows::kMargin);
  // An address 5 past a boundary gets 11 bytes of padding; the outer % 16 turns 16 into 0 for one
  // already on it.
  row.start =
      static_cast<size_t>(Rows::kMargin) + (16 - base % 16) % 16 + static_cast<size_t>(offset);
  return row;
}

size_t WriteBound(const Shape& shape, int32_t n) {
  const auto bytes = static_cast<size_t>(n);
  // Width 17 gives 32, width 16 stays 16.
  return shape.writes == Writes::UpTo16Blocks ? (bytes + 15) & ~size_t{15} : bytes;
}

std::vector<uint8_t> Window(const Rows::Row& row, int32_t n) {
  return {row.bytes.begin() + static_cast<ptrdiff_t>(row.start),
          row.bytes.begin() + static_cast<ptrdiff_t>(row.start) + n};
}

// Every byte outside [start, start + bound) still equals `before`'s.
bool OnlyRowWritten(const Rows::Row& row, const std::vector<uint8_t>& before, size_t bound) {
  for (size_t i = 0; i < row.bytes.size(); ++i)
    if ((i < row.start || i >= row.start + bound) && row.bytes[i] != before[i]) return false;
  return true;
}

struct Failures {
  std::vector<std::string> messages;
  size_t count = 0;
  void Add(const std::string& where, const std::string& what) {
    // Counting goes on after the messages stop, so that Check can say how many were left out.
    if (++count <= kMostFailures) messages.push_back(where + ": " + what);
  }
};

std::vector<std::vector<uint8_t>> Snapshot(const std::vector<Rows::Row>& rows) {
  std::vector<std::vector<uint8_t>> bytes;
  for (const Rows::Row& row : rows) bytes.push_back(row.bytes);
  return bytes;
}

// Copies into the existing buffers, since a new allocation could shift a row's distance from the
// 16-byte boundary.
void Restore(std::vector<Rows::Row>& rows, const std::vector<std::vector<uint8_t>>& bytes) {
  for (size_t i = 0; i < rows.size(); ++i)
    std::copy(bytes[i].begin(), bytes[i].end(), rows[i].bytes.begin());
}

void CheckOne(const Replaced& routine, int32_t n, int offset, Values values, std::mt19937& random,
              Failures& failures) {
  const std::string where = routine.name + " width " + std::to_string(n) + " offset " +
                            std::to_string(offset) + " values " +
                            std::to_string(static_cast<int>(values));
  Rows rows(routine.shape, n, offset, values, random);
  // Must come before the snapshots, which would otherwise bring back the unadjusted inputs.
  if (routine.prepare) routine.prepare(rows);
  const auto inputs = Snapshot(rows.inputs);
  const auto outputs = Snapshot(rows.outputs);
  const size_t bound = WriteBound(routine.shape, n);

  routine.plain(rows);
  std::vector<std::vector<uint8_t>> expected;
  for (const Rows::Row& row : rows.outputs) expected.push_back(Window(row, n));
  // Without this the path would start on the plain routine's results, and one that wrote nothing
  // would pass.
  Restore(rows.outputs, outputs);
  std::fill(rows.scratchBytes.begin(), rows.scratchBytes.end(), 0);
  if (Snapshot(rows.inputs) != inputs) failures.Add(where, "the plain routine wrote an input");
  Restore(rows.inputs, inputs);

  routine.path(rows);
  for (size_t j = 0; j < rows.outputs.size(); ++j) {
    const std::string output = " (output " + std::to_string(j) + ")";
    if (Window(rows.outputs[j], n) != expected[j]) failures.Add(where, "bytes differ" + output);
    // Bytes between n and the bound may change freely; they are neither compared nor reported.
    if (!OnlyRowWritten(rows.outputs[j], outputs[j], bound))
      failures.Add(where, "wrote outside its row" + output);
  }
  for (size_t i = 0; i < rows.inputs.size(); ++i)
    if (rows.inputs[i].bytes != inputs[i]) failures.Add(where, "wrote input " + std::to_string(i));

  const Shape& shape = routine.shape;
  if (shape.inPlaceOutput < 0) return;
  // Over its own input, as the filter runs it.
  Restore(rows.inputs, inputs);
  Restore(rows.outputs, outputs);
  std::fill(rows.scratchBytes.begin(), rows.scratchBytes.end(), 0);
  // From here out() answers the input row, so the routine reads and writes the same memory.
  rows.outputOver[static_cast<size_t>(shape.inPlaceOutput)] = shape.inPlaceInput;
  routine.path(rows);
  const Rows::Row& over = rows.inputs[static_cast<size_t>(shape.inPlaceInput)];
  if (Window(over, n) != expected[static_cast<size_t>(shape.inPlaceOutput)])
    failures.Add(where, "bytes differ in place");
  // The row written is now an input, so its surroundings are held against the input snapshot.
  if (!OnlyRowWritten(over, inputs[static_cast<size_t>(shape.inPlaceInput)], bound))
    failures.Add(where, "wrote outside its row in place");
}

}  // namespace

Rows::Rows(const Shape& shape, int32_t width, int offset, Values values, std::mt19937& random)
    : n(width) {
  // Each row at its own distance from a 16-byte boundary, unless the routine needs alignment.
  int k = 0;
  // k runs on into the outputs. Steps of 5 modulo 16 keep up to 16 rows at different distances:
  // offset 13 gives 13, 2, 7.
  for (int i = 0; i < shape.inputs; ++i, ++k)
    inputs.push_back(MakeRow(width, shape.aligned ? 0 : (offset + 5 * k) % 16, values, random));
  for (int j = 0; j < shape.outputs; ++j, ++k)
    outputs.push_back(MakeRow(width, shape.aligned ? 0 : (offset + 5 * k) % 16, values, random));
  outputOver.assign(static_cast<size_t>(shape.outputs), -1);
}

uint8_t* Rows::out(int j) {
  const int over = outputOver[static_cast<size_t>(j)];
  return over >= 0 ? in(over) : outputs[static_cast<size_t>(j)].data();
}

uint8_t* Rows::scratch(size_t bytes) {
  // Growing zeroes the buffer and invalidates earlier pointers; a call that fits returns the same
  // start with its contents kept. The 16 spare bytes cover the alignment.
  if (scratchBytes.size() < bytes + 16) scratchBytes.assign(bytes + 16, 0);
  const auto base = reinterpret_cast<uintptr_t>(scratchBytes.data());
  return scratchBytes.data() + (16 - base % 16) % 16;
}

// Registrations run before main; the list lives in a function so that it exists by then.
std::vector<Entry>& EntryList() {
  static std::vector<Entry> entries;
  return entries;
}

void Add(Entry entry) { EntryList().push_back(std::move(entry)); }

const std::vector<Entry>& Entries() { return EntryList(); }

const std::vector<FlagSet>& FlagSets() {
  static const std::vector<FlagSet> sets = [] {
    std::vector<FlagSet> all;
    // The bits index kNames too: 5 is mmx and sse2, hence "mmx_sse2".
    for (int bits = 0; bits < 8; ++bits) {
      const bool mmx = (bits & 1) != 0, isse = (bits & 2) != 0, sse2 = (bits & 4) != 0;
      static const char* const kNames[] = {"plain", "mmx",      "isse",      "mmx_isse",
                                           "sse2",  "mmx_sse2", "isse_sse2", "mmx_isse_sse2"};
      all.push_back({kNames[bits], CpuFeatures{mmx, isse, sse2}});
    }
    // AVX2 paths are the module's own choice on top of SSE2, where the processor has it.
    if (ProcessorHasAvx2()) {
      all.push_back({"sse2_avx2", CpuFeatures{false, false, true, true}});
      // The fullest set stays last, because the test that all tables have replaced routines takes
      // back().
      all.push_back({"mmx_isse_sse2_avx2", CpuFeatures{true, true, true, true}});
    }
    return all;
  }();
  return sets;
}

std::vector<std::string> Check(const Replaced& routine) {
  Failures failures;
  // Seeded afresh per routine, so its rows don't depend on which routines ran before.
  std::mt19937 random(20240611);
  for (Values values : {Values::Full, Values::FewLevels, Values::Narrow})
    for (int offset : kOffsets) {
      if (routine.shape.aligned && offset != 0) continue;
      for (int32_t n = 1; n <= kMaxWidth; ++n)
        CheckOne(routine, n, offset, values, random, failures);
    }
  if (failures.count > kMostFailures)
    failures.messages.push_back("... " + std::to_string(failures.count - kMostFailures) + " more");
  return failures.messages;
}

}  // namespace kernel_check
