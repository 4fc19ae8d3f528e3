/*
 * Turns range text into columns of first frame, last frame and code, and later finds the entry
 * that holds a given frame. Text in memory and text in a file pass through the same line loop and
 * the same whole-table check; the loop writes through a RangeColumns view, so tables with other
 * code columns can share it. A fault travels as a value: the memory path returns it to the caller,
 * while the file path words it and reports it to the host. Lookups rely on the count that a read
 * leaves behind.
 */
#include "filters/deinterlace/range_file.h"

#include <climits>
#include <cstdio>

#include "filters/deinterlace/text_lines.h"
#include "frame/host_report.h"

const RangeMessages kFrameRangeMessages = {
    "No file selected !",
    "Unable to open file : ",
    "Error in file on line %ld.",
    "Incorrect mode number on line %ld.",
    "Error on frame position on line %ld.",
    "More than 2048 ranges in file : ",
    "No line in file : ",
    "Overlap around lines %ld and %ld.",
};

namespace {

// Reads data lines into the columns until the bytes end or a line is refused. Each line's own
// tests run first (parse, code, position); the capacity test comes only when a valid line has
// no room left, so nothing is ever written past the table.
RangeFault ReadRangeLines(const RangeColumns& columns, ByteSource& source, uint32_t lowestCode,
                          uint32_t highestCode) {
  LinePieceReader reader(source);
  int32_t offset = 0;
  int64_t lineNumber = 0;
  const char* piece = nullptr;
  size_t length = 0;
  // A reference into the caller's table: ranges accepted before a fault stay counted there. The
  // callers set it to zero first.
  uint16_t& count = *columns.count;
  while (reader.Next(piece, length)) {
    // Offset lines are counted too, so a fault names the position in the file, not the ordinal
    // among ranges.
    ++lineNumber;
    const RangeLine line = ParseRangeLine(piece, length);
    if (line.kind == RangeLine::Offset) {
      // Replaces the earlier offset rather than adding to it, and applies only to the data lines
      // that follow.
      offset = line.offset;
      continue;
    }
    if (line.kind == RangeLine::SkippedOffset) continue;
    if (line.kind == RangeLine::Unreadable) return {RangeFault::UnreadableLine, lineNumber};
    if (line.code < lowestCode || line.code > highestCode) {
      return {RangeFault::BadMode, lineNumber};
    }
    // Unsigned addition lets a negative offset subtract: 100 with offset -10 gives 90. If only the
    // first frame drops below zero it wraps to a huge value and the test below refuses the line: 5
    // to 20 with -10 becomes 4294967286 + 5 = 4294967291 to 10.
    const uint32_t first = line.first + static_cast<uint32_t>(offset);
    const uint32_t last = line.last + static_cast<uint32_t>(offset);
    if (first > last) return {RangeFault::BadPosition, lineNumber};
    if (count >= columns.capacity) return {RangeFault::TooManyRanges, lineNumber};
    columns.first[count] = first;
    columns.last[count] = last;
    // The code goes through a callback because its column's type belongs to the table, which this
    // loop sees only as a void pointer.
    columns.storeCode(columns.table, count, line.code);
    ++count;
  }
  return {};
}

// The tests that need the whole file: at least one range, and no refused overlap.
RangeFault CheckRanges(const RangeColumns& columns) {
  const int count = *columns.count;
  if (count == 0) return {RangeFault::NoLine};
  int earlier = 0;
  int later = 0;
  if (FindOverlap(columns.first, columns.last, count, earlier, later)) {
    return {RangeFault::Overlap, 0, earlier + 1, later + 1};
  }
  return {};
}

// The messages use %ld, and long has 32 bits on Windows, so a larger count is capped at LONG_MAX
// instead of being cut to a wrong number.
long AsLong(int64_t value) { return value > LONG_MAX ? LONG_MAX : static_cast<long>(value); }

void StoreMode(void* table, int index, uint16_t code) {
  static_cast<RangeTable*>(table)->mode[index] = static_cast<uint8_t>(code);
}

RangeColumns ColumnsOf(RangeTable& table) {
  return {table.first, table.last, &table.count, RangeTable::kCapacity, &table, &StoreMode};
}

}  // namespace

// CheckRanges runs only after a clean read, so a fault on a line takes precedence over an overlap
// among the ranges before it.
RangeFault ParseRangeColumns(const RangeColumns& columns, const char* text, size_t size,
                             uint32_t lowestCode, uint32_t highestCode) {
  *columns.count = 0;
  MemoryBytes bytes(text, size);
  const RangeFault fault = ReadRangeLines(columns, bytes, lowestCode, highestCode);
  return fault.kind != RangeFault::None ? fault : CheckRanges(columns);
}

RangeFault ParseRangeText(RangeTable& table, const char* text, size_t size, uint32_t lowestMode,
                          uint32_t highestMode) {
  return ParseRangeColumns(ColumnsOf(table), text, size, lowestMode, highestMode);
}

void FormatRangeFault(const RangeFault& fault, const RangeMessages& messages, const char* fileName,
                      char (&message)[kRangeMessageSize]) {
  const long line = AsLong(fault.line);
  switch (fault.kind) {
    case RangeFault::None:
      message[0] = '\0';
      break;
    case RangeFault::UnreadableLine:
      // The message text itself is the format string, so each RangeMessages entry used this way
      // must hold exactly the %ld fields passed here.
      std::snprintf(message, sizeof message, messages.unreadableLine, line);
      break;
    case RangeFault::BadMode:
      std::snprintf(message, sizeof message, messages.badCode, line);
      break;
    case RangeFault::BadPosition:
      std::snprintf(message, sizeof message, messages.badPosition, line);
      break;
    case RangeFault::TooManyRanges:
      FormatFileMessage(message, sizeof message, messages.tooManyRanges, fileName);
      break;
    case RangeFault::NoLine:
      FormatFileMessage(message, sizeof message, messages.noLine, fileName);
      break;
    case RangeFault::Overlap:
      std::snprintf(message, sizeof message, messages.overlap, AsLong(fault.first),
                    AsLong(fault.second));
      break;
  }
}

void FormatRangeFault(const RangeFault& fault, const char* fileName,
                      char (&message)[kRangeMessageSize]) {
  FormatRangeFault(fault, kFrameRangeMessages, fileName, message);
}

void ReadRangeColumns(const RangeColumns& columns, const char* fileName, uint32_t lowestCode,
                      uint32_t highestCode, const RangeMessages& messages,
                      const HostFunctions* host) {
  *columns.count = 0;
  char message[kRangeMessageSize];
  // ReportError does not return, which is why the code below can use the name, and later the file,
  // without an else branch.
  if (fileName == nullptr || fileName[0] == '\0') ReportError(host, messages.noFile);
  // Binary mode: line ends are handled by the reader, the same way on every platform.
  FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) {
    FormatFileMessage(message, sizeof message, messages.cannotOpen, fileName);
    ReportError(host, message);
  }
  RangeFault fault;
  {
    // The inner scope ends the reader's life before the file it reads from is closed.
    FileBytes bytes(file);
    fault = ReadRangeLines(columns, bytes, lowestCode, highestCode);
  }
  // Closed before any fault is reported, since ReportError leaves the function and the handle
  // would stay open.
  std::fclose(file);
  if (fault.kind == RangeFault::None) fault = CheckRanges(columns);
  if (fault.kind != RangeFault::None) {
    FormatRangeFault(fault, messages, fileName, message);
    ReportError(host, message);
  }
}

void ReadRangeFile(RangeTable& table, const char* fileName, uint32_t lowestMode,
                   uint32_t highestMode, const HostFunctions* host) {
  ReadRangeColumns(ColumnsOf(table), fileName, lowestMode, highestMode, kFrameRangeMessages, host);
}

// A linear search in file order. Both ends are inclusive, so a range of 10 to 20 holds frames 10
// and 20; the count is capped at the table's capacity before it bounds the loop.
int LookupRange(const RangeTable& table, uint32_t frame) {
  const int count = table.count < RangeTable::kCapacity ? table.count : RangeTable::kCapacity;
  for (int i = 0; i < count; ++i) {
    if (table.first[i] <= frame && frame <= table.last[i]) return i;
  }
  return -1;
}
