// Frame-range files: text that assigns a mode number to stretches of frames, read once per Start
// by the filters that have a file mode, then looked up frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/plugin_records.h"

struct RangeTable {
  static constexpr int kCapacity = 2048;
  uint32_t first[kCapacity];  // offset already added
  uint32_t last[kCapacity];   // inclusive
  uint8_t mode[kCapacity];
  uint16_t count;
};

// Reads the whole file into `table` or stops Start through the host's reportError with the
// file's fault (never returns then; the file is closed first). Modes outside
// [lowestMode, highestMode] are refused.
void ReadRangeFile(RangeTable& table, const char* fileName, uint32_t lowestMode,
                   uint32_t highestMode, const HostFunctions* host);

// Index of the first range (file order) with first <= frame <= last, or -1.
int LookupRange(const RangeTable& table, uint32_t frame);

// What stopped a read, kept apart from the message so the text parser can be tested and fuzzed
// on memory without a host.
struct RangeFault {
  enum Kind : uint8_t {
    None,
    UnreadableLine,  // line = the piece's line number
    BadMode,         // line
    BadPosition,     // line
    TooManyRanges,   // a valid data line beyond the table's capacity
    NoLine,          // no data line at all
    Overlap,         // first/second = 1-based ordinals of the two ranges among data lines
  };
  Kind kind = None;
  int64_t line = 0;
  int64_t first = 0;
  int64_t second = 0;
};

// Parses a whole file's bytes held in memory, with the same tests and order as ReadRangeFile.
RangeFault ParseRangeText(RangeTable& table, const char* text, size_t size, uint32_t lowestMode,
                          uint32_t highestMode);

// The host message of a fault; always zero-terminated, at most 254 characters.
constexpr size_t kRangeMessageSize = 255;
void FormatRangeFault(const RangeFault& fault, const char* fileName,
                      char (&message)[kRangeMessageSize]);
