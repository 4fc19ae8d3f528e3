// The line form shared by frame-range and telecine sequence files: the file is read line by
// line in pieces of at most 254 characters, and each piece is either an offset line ("+" or "-"
// and one signed number) or a data line of three unsigned numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Bytes read in chunks, from a file or from memory.
class ByteSource {
 public:
  // Fills up to `capacity` bytes; 0 means the end (a read error ends the bytes too).
  virtual size_t Read(char* buffer, size_t capacity) = 0;

 protected:
  ~ByteSource() = default;
};

class MemoryBytes final : public ByteSource {
 public:
  MemoryBytes(const char* text, size_t size) : text_(text), left_(size) {}
  size_t Read(char* buffer, size_t capacity) override;

 private:
  const char* text_;
  size_t left_;
};

class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(FILE* file) : file_(file) {}
  size_t Read(char* buffer, size_t capacity) override;

 private:
  FILE* file_;
};

// Cuts bytes into the pieces a line-by-line text read gives. A piece ends after a line feed or
// at 254 characters, whichever comes first, so a longer line gives several pieces. A carriage
// return directly before a line feed is dropped first, so CR-LF files read like LF files on
// every platform; any other byte, NUL included, is kept as it is.
class LinePieceReader {
 public:
  static constexpr size_t kMaxPiece = 254;

  explicit LinePieceReader(ByteSource& source) : source_(source) {}
  // The next piece (not zero-terminated; may hold NUL bytes), or false at the end.
  bool Next(const char*& piece, size_t& length);

 private:
  bool Fill();

  ByteSource& source_;
  char chunk_[4096];
  size_t position_ = 0;
  size_t end_ = 0;
  bool finished_ = false;
  char piece_[kMaxPiece];
};

// One piece as the reading rules see it. Numbers follow the 32-bit C readers on every platform:
// optional white space and sign, then decimal digits. A frame number too large for 32 bits
// reads as 4294967295 and a negative one wraps modulo 2^32, as a 32-bit strtoul gives; an offset
// beyond the 32-bit signed range reads as its nearest end; a code above 65535 (or negative)
// reads as 65535, which no filter accepts, rather than wrapping to a small valid code.
struct RangeLine {
  enum Kind : uint8_t {
    Offset,         // offset holds the new offset
    SkippedOffset,  // starts with a sign but holds no number: the offset keeps its value
    Data,           // first, last, code hold the three numbers
    Unreadable,     // a data line with fewer than three numbers (blank lines included)
  };
  Kind kind = Unreadable;
  int32_t offset = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  uint16_t code = 0;
};
RangeLine ParseRangeLine(const char* piece, size_t length);

// The first refused pair of ranges in the order i = 0.., j = i+1..: range j's first or last
// frame lies inside range i. Answers false when no pair is refused.
bool FindOverlap(const uint32_t* first, const uint32_t* last, int count, int& earlier, int& later);

// A message made of a fixed text and a file name, cut to capacity - 1 characters.
void FormatFileMessage(char* message, size_t capacity, const char* text, const char* fileName);
