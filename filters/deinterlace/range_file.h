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

// The reading shared by every file of this text form (frame-range files and telecine sequence
// files): one parser, while the meaning of the third number and the wording of the messages
// belong to the reading filter.

// Where the ranges go: the frame columns and count of a table, and the store of each accepted
// line's third number.
struct RangeColumns {
  uint32_t* first;
  uint32_t* last;
  uint16_t* count;
  int capacity;
  void* table;
  void (*storeCode)(void* table, int index, uint16_t code);
};

// The texts of each fault; the "%ld" ones take the line number (Overlap takes two ordinals),
// the others are followed by the file name.
struct RangeMessages {
  const char* noFile;
  const char* cannotOpen;
  const char* unreadableLine;
  const char* badCode;
  const char* badPosition;
  const char* tooManyRanges;
  const char* noLine;
  const char* overlap;
};
extern const RangeMessages kFrameRangeMessages;

// Parses a whole file's bytes held in memory; codes outside [lowestCode, highestCode] are
// refused.
RangeFault ParseRangeColumns(const RangeColumns& columns, const char* text, size_t size,
                             uint32_t lowestCode, uint32_t highestCode);
// Reads the named file into `columns` or stops Start through the host's reportError with the
// fault in the words of `messages` (the file is closed first).
void ReadRangeColumns(const RangeColumns& columns, const char* fileName, uint32_t lowestCode,
                      uint32_t highestCode, const RangeMessages& messages,
                      const HostFunctions* host);
void FormatRangeFault(const RangeFault& fault, const RangeMessages& messages, const char* fileName,
                      char (&message)[kRangeMessageSize]);
