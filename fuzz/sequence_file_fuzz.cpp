// Fuzz target for the telecine sequence-file reader and the five-frame plans built from what it
// read: besides not crashing, the table must respect its capacity and the code rules, both
// readers' messages must fit, and every plan must name frames of the group and its neighbours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "filters/telecine/group_plan.h"
#include "filters/telecine/sequence_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct GuardedTable {
  SequenceTable table;
  unsigned char guard[64];
};

// Takes the text's size only to bound the reported line number. The count is checked first because
// the loop below relies on it.
void CheckTable(const SequenceTable& table, const RangeFault& fault, size_t size) {
  Require(table.count <= SequenceTable::kCapacity);
  for (int i = 0; i < table.count; ++i) {
    Require(table.first[i] <= table.last[i]);
    Require(table.phase[i] <= 4 && table.polarity[i] <= 1);
  }
  switch (fault.kind) {
    case RangeFault::None:
      Require(table.count >= 1);
      break;
    case RangeFault::UnreadableLine:
    case RangeFault::BadMode:
    case RangeFault::BadPosition:
      Require(fault.line >= 1 && fault.line <= static_cast<int64_t>(size));
      break;
    case RangeFault::TooManyRanges:
      Require(table.count == SequenceTable::kCapacity);
      break;
    case RangeFault::NoLine:
      Require(table.count == 0);
      break;
    case RangeFault::Overlap:
      Require(1 <= fault.first && fault.first < fault.second && fault.second <= table.count);
      break;
  }
  const std::string longName(300, 'n');
  // One fault is formatted for both readers, each time into a refilled buffer, so a terminator
  // left by the first cannot hide one the second failed to write.
  for (const auto reader : {SequenceReader::IvtcManual, SequenceReader::Ivtc}) {
    char message[kRangeMessageSize];
    std::memset(message, 'z', sizeof message);
    FormatSequenceFault(fault, reader, longName.c_str(), message);
    Require(std::memchr(message, '\0', sizeof message) != nullptr);
  }
}

// The groups around the file's first ranges and the ends of the frame numbers.
void CheckPlans(const SequenceTable& table, PlanVariant variant, bool invert) {
  // From UINT32_MAX - 14 the third group ends exactly at UINT32_MAX and the fourth wraps to start
  // at 0, so the plans are also built across the end of the frame numbers.
  uint32_t starts[3] = {0, UINT32_MAX - 14, 0};
  // Rounds down to a multiple of five: a first range starting at frame 23 gives the group at 20.
  if (table.count > 0) starts[2] = table.first[0] - table.first[0] % 5;
  for (uint32_t start : starts) {
    // Fresh for each start, then shared by four consecutive groups, because the plan builder
    // carries its phases and last range from one group to the next.
    PlanState state;
    state.firstFrame = start;
    for (uint32_t group = start, n = 0; n < 4; ++n, group += 5) {
      const GroupPlan plan = BuildGroupPlan(table, state, group, invert, variant);
      Require(plan.dropped <= 4);
      Require(state.currentPhase <= 4 && state.previousPhase <= 4);
      Require(state.lastRange == PlanState::kNoRange || state.lastRange < table.count);
      int k = 0;
      for (const FieldPick& pick : plan.picks) {
        // k is the frame's place in the group, and the dropped place has no pick. With dropped at
        // 2, the picks stand for places 0, 1, 3 and so on.
        if (k == plan.dropped) ++k;
        Require(pick.asIs == (pick.top == k && pick.bottom == k));
        Require(pick.top <= 5 && pick.bottom <= 5);
        // Each field comes from frame k or a direct neighbour, and at least one from k itself;
        // place 5 is the first frame of the next group, which only k = 4 can reach. Adding 1 on
        // the left avoids computing k - 1, which is negative at k = 0.
        Require(pick.top + 1 >= k && pick.top <= k + 1);
        Require(pick.bottom + 1 >= k && pick.bottom <= k + 1);
        Require(pick.top == k || pick.bottom == k);
        ++k;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  auto guarded = std::make_unique<GuardedTable>();
  std::memset(guarded->guard, 0xA5, sizeof guarded->guard);
  const RangeFault fault = ParseSequenceText(guarded->table, text, size);
  // The guard is checked before the table is used. The plans below are built even after a fault,
  // from whatever ranges were stored.
  for (unsigned char byte : guarded->guard) Require(byte == 0xA5);
  CheckTable(guarded->table, fault, size);
  // The input's lowest bit picks the inversion, so the fuzzer can reach both settings, and the two
  // variants get opposite ones. A text starting with '1' (0x31) inverts for IvtcManual and not for
  // Ivtc.
  const bool invert = size > 0 && (data[0] & 1) != 0;
  CheckPlans(guarded->table, PlanVariant::IvtcManual, invert);
  CheckPlans(guarded->table, PlanVariant::Ivtc, !invert);
  return 0;
}
