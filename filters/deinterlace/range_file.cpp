#include "filters/deinterlace/range_file.h"

#include <climits>
#include <cstdio>

#include "filters/deinterlace/text_lines.h"
#include "frame/host_report.h"

namespace {

// Reads data lines into the table until the bytes end or a line is refused. Each line's own
// tests run first (parse, mode, position); the capacity test comes only when a valid line has
// no room left, so nothing is ever written past the table.
RangeFault ReadRangeLines(RangeTable& table, ByteSource& source, uint32_t lowestMode,
                          uint32_t highestMode) {
  LinePieceReader reader(source);
  int32_t offset = 0;
  int64_t lineNumber = 0;
  const char* piece = nullptr;
  size_t length = 0;
  while (reader.Next(piece, length)) {
    ++lineNumber;
    const RangeLine line = ParseRangeLine(piece, length);
    if (line.kind == RangeLine::Offset) {
      offset = line.offset;
      continue;
    }
    if (line.kind == RangeLine::SkippedOffset) continue;
    if (line.kind == RangeLine::Unreadable) return {RangeFault::UnreadableLine, lineNumber};
    if (line.code < lowestMode || line.code > highestMode) {
      return {RangeFault::BadMode, lineNumber};
    }
    const uint32_t first = line.first + static_cast<uint32_t>(offset);
    const uint32_t last = line.last + static_cast<uint32_t>(offset);
    if (first > last) return {RangeFault::BadPosition, lineNumber};
    if (table.count >= RangeTable::kCapacity) return {RangeFault::TooManyRanges, lineNumber};
    table.first[table.count] = first;
    table.last[table.count] = last;
    table.mode[table.count] = static_cast<uint8_t>(line.code);
    ++table.count;
  }
  return {};
}

// The tests that need the whole file: at least one range, and no refused overlap.
RangeFault CheckRanges(const RangeTable& table) {
  if (table.count == 0) return {RangeFault::NoLine};
  int earlier = 0;
  int later = 0;
  if (FindOverlap(table.first, table.last, table.count, earlier, later)) {
    return {RangeFault::Overlap, 0, earlier + 1, later + 1};
  }
  return {};
}

long AsLong(int64_t value) { return value > LONG_MAX ? LONG_MAX : static_cast<long>(value); }

}  // namespace

RangeFault ParseRangeText(RangeTable& table, const char* text, size_t size, uint32_t lowestMode,
                          uint32_t highestMode) {
  table.count = 0;
  MemoryBytes bytes(text, size);
  const RangeFault fault = ReadRangeLines(table, bytes, lowestMode, highestMode);
  return fault.kind != RangeFault::None ? fault : CheckRanges(table);
}

void FormatRangeFault(const RangeFault& fault, const char* fileName,
                      char (&message)[kRangeMessageSize]) {
  const long line = AsLong(fault.line);
  switch (fault.kind) {
    case RangeFault::None:
      message[0] = '\0';
      break;
    case RangeFault::UnreadableLine:
      std::snprintf(message, sizeof message, "Error in file on line %ld.", line);
      break;
    case RangeFault::BadMode:
      std::snprintf(message, sizeof message, "Incorrect mode number on line %ld.", line);
      break;
    case RangeFault::BadPosition:
      std::snprintf(message, sizeof message, "Error on frame position on line %ld.", line);
      break;
    case RangeFault::TooManyRanges:
      FormatFileMessage(message, sizeof message, "More than 2048 ranges in file : ", fileName);
      break;
    case RangeFault::NoLine:
      FormatFileMessage(message, sizeof message, "No line in file : ", fileName);
      break;
    case RangeFault::Overlap:
      std::snprintf(message, sizeof message, "Overlap around lines %ld and %ld.",
                    AsLong(fault.first), AsLong(fault.second));
      break;
  }
}

void ReadRangeFile(RangeTable& table, const char* fileName, uint32_t lowestMode,
                   uint32_t highestMode, const HostFunctions* host) {
  table.count = 0;
  char message[kRangeMessageSize];
  if (fileName == nullptr || fileName[0] == '\0') ReportError(host, "No file selected !");
  // Binary mode: line ends are handled by the reader, the same way on every platform.
  FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) {
    FormatFileMessage(message, sizeof message, "Unable to open file : ", fileName);
    ReportError(host, message);
  }
  RangeFault fault;
  {
    FileBytes bytes(file);
    fault = ReadRangeLines(table, bytes, lowestMode, highestMode);
  }
  std::fclose(file);
  if (fault.kind == RangeFault::None) fault = CheckRanges(table);
  if (fault.kind != RangeFault::None) {
    FormatRangeFault(fault, fileName, message);
    ReportError(host, message);
  }
}

int LookupRange(const RangeTable& table, uint32_t frame) {
  const int count = table.count < RangeTable::kCapacity ? table.count : RangeTable::kCapacity;
  for (int i = 0; i < count; ++i) {
    if (table.first[i] <= frame && frame <= table.last[i]) return i;
  }
  return -1;
}
