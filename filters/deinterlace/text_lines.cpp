/*
 * Splits text into bounded pieces, turns a piece into numbers, and helps with overlapping ranges
 * and file messages. Bytes flow from a ByteSource through the reader's chunk into its piece
 * buffer, which ParseRangeLine can take by pointer and length. Parsing keeps no state between
 * pieces, so carrying an offset over to later ranges is left to the caller.
 */
#include "filters/deinterlace/text_lines.h"

#include <cstring>
#include <initializer_list>

size_t MemoryBytes::Read(char* buffer, size_t capacity) {
  const size_t taken = left_ < capacity ? left_ : capacity;
  if (taken > 0) std::memcpy(buffer, text_, taken);
  text_ += taken;
  left_ -= taken;
  return taken;
}

size_t FileBytes::Read(char* buffer, size_t capacity) {
  return std::fread(buffer, 1, capacity, file_);
}

bool LinePieceReader::Fill() {
  // Unread bytes must be used up first, because a refill overwrites the chunk from its start.
  if (position_ < end_) return true;
  if (finished_) return false;
  position_ = 0;
  end_ = source_.Read(chunk_, sizeof chunk_);
  if (end_ > sizeof chunk_) end_ = 0;  // a source that claims more than it was given is done
  if (end_ == 0) finished_ = true;
  return end_ > 0;
}

bool LinePieceReader::Next(const char*& piece, size_t& length) {
  length = 0;
  while (length < kMaxPiece && Fill()) {
    // Copied out before the look-ahead below, since Fill replaces the chunk when a CR was its last
    // byte. A CR at the very end of the input stays in the piece.
    const char byte = chunk_[position_++];
    // Drop a CR only when the next byte is a LF; the LF then ends the piece.
    if (byte == '\r' && Fill() && chunk_[position_] == '\n') continue;
    piece_[length++] = byte;
    if (byte == '\n') break;
  }
  // Points into the reader itself, so the next call overwrites the text.
  piece = piece_;
  return length > 0;
}

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sign and digit magnitude of one number at `at`, white space skipped first as the C readers
// do. The magnitude stops growing past 2^32 so that any digit count is safe.
struct Digits {
  bool found = false;
  bool negative = false;
  uint64_t magnitude = 0;
};

Digits ReadDigits(const char* text, size_t length, size_t& at, bool skipSpace) {
  Digits digits;
  size_t cursor = at;
  if (skipSpace) {
    while (cursor < length && IsSpace(text[cursor])) ++cursor;
  }
  if (cursor < length && (text[cursor] == '+' || text[cursor] == '-')) {
    digits.negative = text[cursor] == '-';
    ++cursor;
  }
  constexpr uint64_t kCap = uint64_t{1} << 33;
  while (cursor < length && IsDigit(text[cursor])) {
    digits.found = true;
    digits.magnitude = digits.magnitude * 10 + static_cast<uint64_t>(text[cursor] - '0');
    // The cap of 2^33 lies above both 32-bit limits, so a clamped value still counts as too large,
    // and ten times it plus 9 fits in 64 bits.
    if (digits.magnitude > kCap) digits.magnitude = kCap;
    ++cursor;
  }
  if (digits.found) at = cursor;
  return digits;
}

uint32_t AsUnsigned32(const Digits& digits) {
  // Size is tested before the sign, so -5000000000 also gives 4294967295, while -2 gives
  // 4294967294.
  if (digits.magnitude > UINT32_MAX) return UINT32_MAX;
  const auto value = static_cast<uint32_t>(digits.magnitude);
  return digits.negative ? 0u - value : value;
}

int32_t AsSigned32(const Digits& digits) {
  if (digits.negative) {
    // 2^31 has no positive int32_t form, so it is answered before the cast and negation.
    if (digits.magnitude >= uint64_t{1} << 31) return INT32_MIN;
    return -static_cast<int32_t>(digits.magnitude);
  }
  if (digits.magnitude > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(digits.magnitude);
}

}  // namespace

RangeLine ParseRangeLine(const char* piece, size_t length) {
  RangeLine line;
  size_t at = 0;
  // The very first byte decides: a space before the sign makes the piece a data line.
  if (length > 0 && (piece[0] == '+' || piece[0] == '-')) {
    const Digits offset = ReadDigits(piece, length, at, false);
    line.kind = offset.found ? RangeLine::Offset : RangeLine::SkippedOffset;
    line.offset = offset.found ? AsSigned32(offset) : 0;
    return line;
  }
  const Digits first = ReadDigits(piece, length, at, true);
  if (!first.found) return line;
  // No separator is required, so "10-20 3" reads as 10, then -20 wrapped to 4294967276, then 3.
  const Digits last = ReadDigits(piece, length, at, true);
  if (!last.found) return line;
  const Digits code = ReadDigits(piece, length, at, true);
  if (!code.found) return line;
  line.kind = RangeLine::Data;
  line.first = AsUnsigned32(first);
  line.last = AsUnsigned32(last);
  const uint32_t wideCode = AsUnsigned32(code);
  line.code = static_cast<uint16_t>(wideCode > UINT16_MAX ? UINT16_MAX : wideCode);
  return line;
}

bool FindOverlap(const uint32_t* first, const uint32_t* last, int count, int& earlier, int& later) {
  for (int i = 0; i + 1 < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      // Both end frames belong to a range, so 10 to 20 and 20 to 30 overlap.
      const bool firstInside = first[i] <= first[j] && first[j] <= last[i];
      const bool lastInside = first[i] <= last[j] && last[j] <= last[i];
      if (firstInside || lastInside) {
        earlier = i;
        later = j;
        return true;
      }
    }
  }
  return false;
}

void FormatFileMessage(char* message, size_t capacity, const char* text, const char* fileName) {
  if (capacity == 0) return;
  size_t used = 0;
  for (const char* part : {text, fileName}) {
    // One byte stays free for the terminator: capacity 5 with "abc" and "de" gives "abcd". A null
    // part adds nothing.
    for (const char* c = part; c != nullptr && *c != '\0' && used + 1 < capacity; ++c) {
      message[used++] = *c;
    }
  }
  message[used] = '\0';
}
