/*
 * Ties the generic range-file reader to a SequenceTable. ColumnsOf describes the table's arrays,
 * capacity and per-range callback, and both the file and the in-memory entry points pass that same
 * description, so they fill the table by the same rules. The reader calls StoreSequenceCode to
 * split a code into phase and polarity; FindRange later searches the filled table frame by frame.
 */
#include "filters/telecine/sequence_file.h"

namespace {

constexpr uint32_t kHighestCode = 9;
constexpr uint16_t kFirstInvertedCode = 5;

const RangeMessages kManualMessages = {
    "No file selected !",
    "Unable to open file : ",
    "Error in file on line %ld.",
    "Wrong ITVC seq. in file on line %ld.",
    "Error on frame position in file on line %ld.",
    "More than 2048 ranges in file : ",
    "No line in file : ",
    "Overlap around lines %ld and %ld.",
};

const RangeMessages kIvtcMessages = {
    "No file selected for manual mode !",
    "Manual mode, unable to open file : ",
    "Error in manual file on line %ld.",
    "Wrong ITVC seq. in manual file on line %ld.",
    "Error on frame position in manual file on line %ld.",
    "More than 2048 ranges in manual file : ",
    "No line in file : ",
    "Overlap around lines %ld and %ld.",
};

const RangeMessages& MessagesOf(SequenceReader reader) {
  return reader == SequenceReader::Ivtc ? kIvtcMessages : kManualMessages;
}

// Codes 0 to 4 are phases with the usual polarity, 5 to 9 the same phases inverted.
void StoreSequenceCode(void* table, int index, uint16_t code) {
  // The reader knows the table only as the untyped pointer that ColumnsOf places beside this
  // function, so the two must stay matched.
  auto& sequence = *static_cast<SequenceTable*>(table);
  const bool inverted = code >= kFirstInvertedCode;
  // Code 7 becomes phase 2 with polarity 1, while code 2 becomes phase 2 with polarity 0.
  sequence.phase[index] = static_cast<uint8_t>(inverted ? code - kFirstInvertedCode : code);
  sequence.polarity[index] = inverted ? 1 : 0;
}

// The result points into `table` and owns nothing, so it must not outlive it.
RangeColumns ColumnsOf(SequenceTable& table) {
  return {table.first, table.last,        &table.count, SequenceTable::kCapacity,
          &table,      &StoreSequenceCode};
}

}  // namespace

void ReadSequenceFile(SequenceTable& table, const char* fileName, SequenceReader reader,
                      const HostFunctions* host) {
  ReadRangeColumns(ColumnsOf(table), fileName, 0, kHighestCode, MessagesOf(reader), host);
}

RangeFault ParseSequenceText(SequenceTable& table, const char* text, size_t size) {
  return ParseRangeColumns(ColumnsOf(table), text, size, 0, kHighestCode);
}

void FormatSequenceFault(const RangeFault& fault, SequenceReader reader, const char* fileName,
                         char (&message)[kRangeMessageSize]) {
  FormatRangeFault(fault, MessagesOf(reader), fileName, message);
}

int FindRange(const SequenceTable& table, uint32_t frame) {
  // The clamp keeps the search inside the arrays even if the count exceeds 2048.
  const int count = table.count < SequenceTable::kCapacity ? table.count : SequenceTable::kCapacity;
  for (int i = 0; i < count; ++i) {
    if (table.first[i] <= frame && frame <= table.last[i]) return i;
  }
  return -1;
}
