// Fuzz target for the frame-range text parser: besides not crashing, every outcome must respect
// the table's capacity and the reading rules, and the line cutter must not depend on how the
// bytes arrive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "filters/deinterlace/range_file.h"
#include "filters/deinterlace/text_lines.h"

namespace {

// Calls abort instead of using assert, so the checks still run in builds that define NDEBUG and a
// broken rule ends the run as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Hands out the bytes in chunks of a fixed size, as a slow file would.
class ChunkedBytes final : public ByteSource {
 public:
  ChunkedBytes(const char* text, size_t size, size_t chunk)
      : text_(text), left_(size), chunk_(chunk) {}
  // Gives the smallest of the bytes left, the chunk size and the capacity, and 0 once the text is
  // used up. Ten bytes with a chunk of 7 and a large capacity arrive as 7, 3, then 0.
  size_t Read(char* buffer, size_t capacity) override {
    size_t taken = left_ < chunk_ ? left_ : chunk_;
    if (taken > capacity) taken = capacity;
    std::memcpy(buffer, text_, taken);
    text_ += taken;
    left_ -= taken;
    return taken;
  }

 private:
  const char* text_;
  size_t left_;
  size_t chunk_;
};

std::string Pieces(ByteSource& source) {
  LinePieceReader reader(source);
  std::string joined;
  const char* piece = nullptr;
  size_t length = 0;
  bool sawShort = false;
  while (reader.Next(piece, length)) {
    Require(length >= 1 && length <= LinePieceReader::kMaxPiece);
    // Only the last piece may stop short of 254 characters without a line feed.
    Require(!sawShort);
    if (length < LinePieceReader::kMaxPiece && piece[length - 1] != '\n') sawShort = true;
    // Searches all but the last byte, so a line feed can only end a piece. The length check above
    // keeps length - 1 from wrapping.
    Require(std::memchr(piece, '\n', length - 1) == nullptr);
    joined.append(piece, length);
  }
  return joined;
}

// Builds the expected text with a plain loop: a carriage return directly before a line feed is
// dropped, any other is kept. So "a\r\r\nb" becomes "a\r\nb", and a carriage return at the very
// end stays.
void CheckPieces(const char* text, size_t size) {
  std::string expected;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') continue;
    expected.push_back(text[i]);
  }
  // A chunk of 1 puts every carriage return and its line feed in separate reads, so the reader has
  // to remember the first across calls.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}}) {
    ChunkedBytes bytes(text, size, chunk);
    Require(Pieces(bytes) == expected);
  }
}

// The guard bytes directly follow the table, so a write running past the table's end changes them.
struct GuardedTable {
  RangeTable table;
  unsigned char guard[64];
};

void CheckTable(const char* text, size_t size, uint32_t lowest, uint32_t highest) {
  auto guarded = std::make_unique<GuardedTable>();
  std::memset(guarded->guard, 0xA5, sizeof guarded->guard);
  RangeTable& table = guarded->table;
  const RangeFault fault = ParseRangeText(table, text, size, lowest, highest);
  for (unsigned char byte : guarded->guard) Require(byte == 0xA5);

  // Checked before the loops, since they index the arrays up to count. The range and mode rules
  // hold for the stored ranges even when the parser reports a fault.
  Require(table.count <= RangeTable::kCapacity);
  for (int i = 0; i < table.count; ++i) {
    Require(table.first[i] <= table.last[i]);
    Require(table.mode[i] >= lowest && table.mode[i] <= highest);
  }
  switch (fault.kind) {
    case RangeFault::None:
      Require(table.count >= 1);
      for (int i = 0; i < table.count; ++i) {
        for (int j = i + 1; j < table.count; ++j) {
          // Tests only whether an end of the later range lies in the earlier one. A later range
          // that encloses an earlier one passes: with 5-10 and then 0-20, neither 0 nor 20 is
          // within 5-10.
          const bool inside =
              (table.first[i] <= table.first[j] && table.first[j] <= table.last[i]) ||
              (table.first[i] <= table.last[j] && table.last[j] <= table.last[i]);
          Require(!inside);
        }
      }
      break;
    case RangeFault::UnreadableLine:
    case RangeFault::BadMode:
    case RangeFault::BadPosition:
      // Line numbers start at 1, and a line takes at least one byte, so none can exceed the text's
      // size.
      Require(fault.line >= 1 && fault.line <= static_cast<int64_t>(size));
      break;
    case RangeFault::TooManyRanges:
      Require(table.count == RangeTable::kCapacity);
      break;
    case RangeFault::NoLine:
      Require(table.count == 0);
      break;
    case RangeFault::Overlap:
      // The two range numbers count from 1 in file order, and the later one must already be
      // counted in the table.
      Require(1 <= fault.first && fault.first < fault.second && fault.second <= table.count);
      break;
  }

  char message[kRangeMessageSize];
  // Filled with a nonzero byte, so a zero found afterwards was written by the formatter, even with
  // a 300-character name.
  std::memset(message, 'z', sizeof message);
  FormatRangeFault(fault, std::string(300, 'n').c_str(), message);
  Require(std::memchr(message, '\0', sizeof message) != nullptr);

  // Lookups answer the first range in file order that holds the frame.
  uint32_t frames[4] = {0, UINT32_MAX, 0, 0};
  if (table.count > 0) {
    frames[2] = table.first[table.count - 1];
    // One past the first range's end; for a range ending at UINT32_MAX the unsigned sum wraps to
    // 0, which is still a valid frame to look up.
    frames[3] = table.last[0] + 1;
  }
  for (uint32_t frame : frames) {
    const int index = LookupRange(table, frame);
    Require(index >= -1 && index < table.count);
    // On a miss no range may hold the frame; on a hit no range before the answer may. With 5-10
    // and then 0-20, frame 7 must give index 0 and frame 3 index 1.
    const int end = index < 0 ? table.count : index;
    for (int i = 0; i < end; ++i) Require(frame < table.first[i] || frame > table.last[i]);
    if (index >= 0) Require(table.first[index] <= frame && frame <= table.last[index]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  CheckPieces(text, size);
  // The same text is parsed into a fresh table under three mode limits, so a line with mode 0 or
  // mode 7 is within the limits of some calls and outside those of others.
  CheckTable(text, size, 0, 4);
  CheckTable(text, size, 1, 4);
  CheckTable(text, size, 0, 9);
  return 0;
}
