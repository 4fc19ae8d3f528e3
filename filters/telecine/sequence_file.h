// Telecine sequence files: the frame-range text form, whose third number (0 to 9) gives the
// 3:2 pattern's phase in each stretch of frames and whether its field polarity is inverted.
// Read once per Start by the inverse-telecine filters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/deinterlace/range_file.h"
#include "platform/plugin_records.h"

struct SequenceTable {
  static constexpr int kCapacity = 2048;
  uint32_t first[kCapacity];    // offset already added
  uint32_t last[kCapacity];     // inclusive
  uint8_t phase[kCapacity];     // 0 to 4
  uint8_t polarity[kCapacity];  // 1 = the stretch's field polarity is inverted
  uint16_t count;
};

// Whose words the faults are reported in.
enum class SequenceReader : uint8_t { IvtcManual, Ivtc };

// Reads the whole file into `table` or stops Start through the host's reportError (never
// returns then; the file is closed first).
void ReadSequenceFile(SequenceTable& table, const char* fileName, SequenceReader reader,
                      const HostFunctions* host);

// Index of the first range (file order) with first <= frame <= last, or -1.
int FindRange(const SequenceTable& table, uint32_t frame);

// The same reading on bytes held in memory, and the message of its fault, for tests and fuzzing.
RangeFault ParseSequenceText(SequenceTable& table, const char* text, size_t size);
void FormatSequenceFault(const RangeFault& fault, SequenceReader reader, const char* fileName,
                         char (&message)[kRangeMessageSize]);
