/*
 * Checks how range text becomes a table of frame ranges with modes, and which message comes out
 * when it cannot. A text case runs twice, once parsed straight from memory and once written to a
 * temporary file and read back through a host, and both results are reduced to an Outcome so they
 * can be compared with one expectation. The host's error functions throw HostError, which the file
 * route catches and turns into the message. Further tests cover a full table, file names and
 * descriptors, and looking up a frame in a parsed table.
 */
#include "filters/deinterlace/range_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_context.h"
#include "tests/support/temp_path.h"

namespace {

// Owns its text, so the message outlives the reader's buffers while the exception unwinds.
struct HostError {
  std::string message;
};

// Stands in for a host report that does not return. The text is formatted into the exception
// object before va_end, since the argument list must not be read after it, and the throw comes
// last so that va_end is still reached.
[[noreturn]] void ThrowReport(const char* format, ...) {
  va_list values;
  va_start(values, format);
  HostError error{tovra::FormatReport(format, values)};
  va_end(values);
  throw error;
}

// Built once on first use and shared by later calls, so the returned pointer stays valid for the
// whole run. Both reporters leave by throwing, which means code after a report in the reader is
// not reached.
const HostFunctions* ThrowingHost() {
  static const HostFunctions host = [] {
    HostFunctions functions{};
    functions.reportError = &ThrowReport;
    functions.reportOutOfMemory = [] { throw HostError{"out of memory"}; };
    return functions;
  }();
  return &host;
}

// Both ends belong to the range: first equal to last is one frame. The defaulted comparison is
// what lets EXPECT_EQ compare whole vectors.
struct Range {
  uint32_t first;
  uint32_t last;
  uint8_t mode;
  bool operator==(const Range&) const = default;
};
// Found by GoogleTest through argument-dependent lookup when a comparison fails. The mode is
// widened to int because a uint8_t would be streamed as a character.
void PrintTo(const Range& range, std::ostream* out) {
  *out << range.first << "-" << range.last << " mode " << int{range.mode};
}

// Either the ranges read or the host's message; "<name>" in a message stands for the file name.
struct Outcome {
  std::vector<Range> ranges;
  std::string message;
};

// Gathers the table's parallel arrays into one vector, reading the first count entries and keeping
// file order.
std::vector<Range> RangesOf(const RangeTable& table) {
  std::vector<Range> ranges;
  for (int i = 0; i < table.count; ++i)
    ranges.push_back({table.first[i], table.last[i], table.mode[i]});
  return ranges;
}

// Replaces the first "<name>", six characters long; a message without it comes back unchanged.
std::string WithName(std::string message, const std::string& name) {
  const auto at = message.find("<name>");
  if (at != std::string::npos) message.replace(at, 6, name);
  return message;
}

// On a fault the ranges are returned empty, whatever the parser had already stored, so a failing
// case expects an empty list and a message. The name given to the formatter is fixed, so
// expectations for this route use "ranges.txt".
Outcome ReadFromMemory(const std::string& text, uint32_t lowest, uint32_t highest) {
  auto table = std::make_unique<RangeTable>();
  const RangeFault fault = ParseRangeText(*table, text.data(), text.size(), lowest, highest);
  if (fault.kind == RangeFault::None) return {RangesOf(*table), ""};
  char message[kRangeMessageSize];
  FormatRangeFault(fault, "ranges.txt", message);
  return {{}, message};
}

std::string TempPath(const std::string& leaf) { return tovra::testing::UniqueTempPath(leaf); }

// Binary mode keeps CR, LF and NUL bytes exactly as the case spells them, and truncates what an
// earlier case left. A failed ASSERT returns from this function only, not from the calling test.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

Outcome ReadFromFile(const char* path, uint32_t lowest, uint32_t highest) {
  auto table = std::make_unique<RangeTable>();
  // A reader that kept this value would hand back leftover entries and fail the comparison of
  // ranges.
  table->count = 77;  // a stale count from an earlier read
  try {
    ReadRangeFile(*table, path, lowest, highest, ThrowingHost());
  } catch (const HostError& error) {
    return {{}, error.message};
  }
  return {RangesOf(*table), ""};
}

// The count includes "." and ".." and the descriptor opendir itself holds, so it means something
// only when compared with another count taken the same way.
int OpenDescriptors() {
  int count = 0;
  if (DIR* directory = opendir("/proc/self/fd")) {
    while (readdir(directory) != nullptr) ++count;
    closedir(directory);
  }
  return count;
}

// One-frame ranges on even frames, so no two overlap: a count of 3 gives 0-0, 2-2 and 4-4.
std::string DataLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(2 * i) + " " + std::to_string(2 * i) + " 1\n";
  return text;
}

// The lowest and highest values are the inclusive bounds for an accepted mode.
struct TextCase {
  const char* label;
  std::string text;
  uint32_t lowest;
  uint32_t highest;
  Outcome expected;
};

const uint32_t kMax = 4294967295u;

// Offsets are added in 32 bits and wrap: after "-10", "5 20 1" becomes 4294967291 to 10, which is
// refused as first past last, while "+1" turns 4294967295 into 0. A range clashes with an earlier
// one when one of its ends falls inside it, so 50-60 after 0-100 is refused, but 0-100 after 50-60
// passes because neither 0 nor 100 lies in 50-60.
std::vector<TextCase> TextCases() {
  // "0 9 1" is 5 characters, so 249 blanks fill a piece of 254 and "20 30 2" starts the next one.
  // With 248 blanks the piece also takes the "2" of "20"; the next piece then reads "0 30 2",
  // whose first frame lies in 0-9, hence the overlap.
  const std::string pad249(249, ' ');
  return {
      {"each offset replaces the one before",
       "+100\n0 9 1\n-5\n20 30 2\n",
       0,
       4,
       {{{100, 109, 1}, {15, 25, 2}}, ""}},
      {"CR-LF ends read like LF ends",
       "+100\r\n0 9 1\r\n-5\r\n20 30 2\r\n",
       0,
       4,
       {{{100, 109, 1}, {15, 25, 2}}, ""}},
      {"no final newline", "0 9 1\n20 30 2", 0, 4, {{{0, 9, 1}, {20, 30, 2}}, ""}},
      {"text after the third number is ignored", "10 20 3 words\n", 0, 4, {{{10, 20, 3}}, ""}},
      {"one-frame range", "10 10 1\n", 0, 4, {{{10, 10, 1}}, ""}},
      {"leading blanks, tabs and a lone CR separate numbers",
       " \t0\r9\v1\n",
       0,
       4,
       {{{0, 9, 1}}, ""}},
      {"signless offset lines keep the offset",
       "+10\n--5\n+a\n- 3\n0 1 1\n",
       0,
       4,
       {{{10, 11, 1}}, ""}},
      {"an enclosing later range is accepted",
       "50 60 2\n0 100 1\n",
       0,
       4,
       {{{50, 60, 2}, {0, 100, 1}}, ""}},
      {"blank line inside", "0 9 1\n\n10 20 1\n", 0, 4, {{}, "Error in file on line 2."}},
      {"blank line at the end", "0 9 1\n\n", 0, 4, {{}, "Error in file on line 2."}},
      {"CR-LF blank line", "0 9 1\r\n\r\n", 0, 4, {{}, "Error in file on line 2."}},
      {"a line holding only CR is blank", "0 9 1\n\r", 0, 4, {{}, "Error in file on line 2."}},
      {"two numbers only", "10 20\n", 0, 4, {{}, "Error in file on line 1."}},
      {"binary junk", "0 9 1\n\x01\xff\x80garbage\n", 0, 4, {{}, "Error in file on line 2."}},
      {"NUL inside the numbers",
       std::string("0 9\0 1\n", 7),
       0,
       4,
       {{}, "Error in file on line 1."}},
      {"NUL after the numbers", std::string("0 9 1\0junk\n", 11), 0, 4, {{{0, 9, 1}}, ""}},
      {"line numbers count offset lines",
       "+0\n+0\n0 1 7\n",
       0,
       4,
       {{}, "Incorrect mode number on line 3."}},
      {"mode above the range", "0 10 5\n", 0, 4, {{}, "Incorrect mode number on line 1."}},
      {"mode below the range", "0 10 0\n", 1, 4, {{}, "Incorrect mode number on line 1."}},
      {"bad mode is reported before bad position",
       "20 10 7\n",
       0,
       4,
       {{}, "Incorrect mode number on line 1."}},
      {"first after last", "0 1 1\n20 10 1\n", 0, 4, {{}, "Error on frame position on line 2."}},
      {"offset wraps first past last",
       "-10\n5 20 1\n",
       0,
       4,
       {{}, "Error on frame position on line 2."}},
      {"offset wraps both ends", "+1\n4294967295 4294967295 1\n", 0, 4, {{{0, 0, 1}}, ""}},
      {"overlap", "0 100 1\n50 60 2\n", 0, 4, {{}, "Overlap around lines 1 and 2."}},
      {"overlap names ranges, not file lines",
       "0 10 1\n20 30 1\n+0\n5 8 1\n",
       0,
       4,
       {{}, "Overlap around lines 1 and 3."}},
      {"only offset lines", "+5\n-3\n", 0, 4, {{}, "No line in file : <name>"}},
      {"empty file", "", 0, 4, {{}, "No line in file : <name>"}},
      {"frame numbers beyond 32 bits read as the largest",
       "0 99999999999 1\n",
       0,
       4,
       {{{0, kMax, 1}}, ""}},
      {"a negative frame number wraps", "0 -1 1\n", 0, 4, {{{0, kMax, 1}}, ""}},
      {"offsets beyond 32 bits read as the nearest end",
       "+99999999999\n0 0 1\n-99999999999\n2147483648 2147483648 2\n",
       0,
       4,
       {{{2147483647u, 2147483647u, 1}, {0, 0, 2}}, ""}},
      {"a mode of 65536 does not wrap to 0",
       "0 10 65536\n",
       0,
       4,
       {{}, "Incorrect mode number on line 1."}},
      {"a mode beyond 32 bits does not wrap",
       "0 10 4294967297\n",
       0,
       4,
       {{}, "Incorrect mode number on line 1."}},
      {"a negative mode is refused",
       "0 10 -65535\n",
       0,
       4,
       {{}, "Incorrect mode number on line 1."}},
      {"a 254-character piece ends a line",
       "0 9 1" + pad249 + "20 30 2\n",
       0,
       4,
       {{{0, 9, 1}, {20, 30, 2}}, ""}},
      {"a piece holds at most 254 characters",
       "0 9 1" + std::string(248, ' ') + "20 30 2\n",
       0,
       4,
       {{}, "Overlap around lines 1 and 2."}},
      {"the rest of a long line is a line of its own",
       "0 9 1" + pad249 + "   \n",
       0,
       4,
       {{}, "Error in file on line 2."}},
      {"a dropped CR does not count towards the piece",
       "0 9 1" + std::string(248, ' ') + "\r\n20 30 2\n",
       0,
       4,
       {{{0, 9, 1}, {20, 30, 2}}, ""}},
      {"a very long junk line", std::string(100000, 'x'), 0, 4, {{}, "Error in file on line 1."}},
      {"2049 data lines", DataLines(2049), 0, 4, {{}, "More than 2048 ranges in file : <name>"}},
      {"a bad line past the capacity is reported as itself",
       DataLines(2048) + "\n",
       0,
       4,
       {{}, "Error in file on line 2049."}},
  };
}

// The same path is rewritten for each case. The two routes differ only in the name put into the
// expected message.
TEST(RangeFile, TextCasesFromMemoryAndFromFiles) {
  const std::string path = TempPath("range_file_case.txt");
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.label);
    const Outcome memory = ReadFromMemory(c.text, c.lowest, c.highest);
    EXPECT_EQ(memory.message, WithName(c.expected.message, "ranges.txt"));
    EXPECT_EQ(memory.ranges, c.expected.ranges);
    WriteFile(path, c.text);
    const Outcome file = ReadFromFile(path.c_str(), c.lowest, c.highest);
    EXPECT_EQ(file.message, WithName(c.expected.message, path));
    EXPECT_EQ(file.ranges, c.expected.ranges);
  }
  std::remove(path.c_str());
}

TEST(RangeFile, FullTableIsAccepted) {
  // Offset lines do not take room in the table.
  const std::string text = "+0\n" + DataLines(2048) + "-0\n";
  const Outcome outcome = ReadFromMemory(text, 0, 4);
  EXPECT_EQ(outcome.message, "");
  // Must stop the test on failure, since back() on an empty vector is undefined.
  ASSERT_EQ(outcome.ranges.size(), 2048u);
  // The last line has i = 2047, giving frame 2 * 2047 = 4094; the offsets of zero leave it
  // unmoved.
  EXPECT_EQ(outcome.ranges.back(), (Range{4094, 4094, 1}));
}

TEST(RangeFile, FileFaultsAndLongNames) {
  const std::string missing = TempPath("no_such_dir/ranges.txt");
  const std::string longMissing = TempPath(std::string(300, 'n'));
  // A name too long for one message, on a file that exists and holds no range.
  const std::string directory = TempPath(std::string(200, 'd'));
  mkdir(directory.c_str(), 0700);
  // The length is split between directory and file because a single path component is commonly
  // limited to 255 bytes, and this file has to be created.
  const std::string longEmpty = directory + "/" + std::string(100, 'e');
  WriteFile(longEmpty, "+1\n");

  struct FileCase {
    // Points into the strings declared above, which must outlive the cases.
    const char* name;
    std::string expected;
  };
  // Long messages are cut to 254 characters, prefix included, so the end of the name is lost.
  const FileCase cases[] = {
      {nullptr, "No file selected !"},
      {"", "No file selected !"},
      {missing.c_str(), "Unable to open file : " + missing},
      {longMissing.c_str(), ("Unable to open file : " + longMissing).substr(0, 254)},
      {longEmpty.c_str(), ("No line in file : " + longEmpty).substr(0, 254)},
  };
  // Taken before the first read, so that a descriptor left open by any read below raises the later
  // count.
  const int descriptors = OpenDescriptors();
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ReadFromFile(c.name, 0, 4).message, c.expected);
  }
  // Failing reads closed what they opened although the host never returned.
  WriteFile(longEmpty, "0 100 1\n50 60 2\n");
  // This fault arises from the file's contents, after a successful open, so the throw passes
  // through the reader while it has had a file to close.
  EXPECT_EQ(ReadFromFile(longEmpty.c_str(), 0, 4).message, "Overlap around lines 1 and 2.");
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // The file goes first, as rmdir removes only an empty directory.
  std::remove(longEmpty.c_str());
  rmdir(directory.c_str());
}

// The result is an index in file order, or -1 when no range holds the frame. Frame 50 lies in both
// 50-60 and 0-100 and gives 0, the earlier line, though the other range starts lower.
TEST(RangeFile, LookupTakesTheFirstRangeInFileOrder) {
  auto table = std::make_unique<RangeTable>();
  EXPECT_EQ(LookupRange(*table, 0), -1);  // value-initialised: no ranges
  const std::string text = "50 60 2\n0 100 1\n4000000000 4294967295 3\n";
  ASSERT_EQ(ParseRangeText(*table, text.data(), text.size(), 0, 4).kind, RangeFault::None);
  // Probes both sides of the boundaries, such as 49 and 50, 60 and 61, 100 and 101, to show that
  // both ends are inclusive. The values from 3999999999 up need unsigned comparison, being beyond
  // the signed 32-bit range.
  const struct {
    uint32_t frame;
    int index;
  } lookups[] = {{0, 1},   {49, 1},   {50, 0},           {60, 0},          {61, 1},
                 {100, 1}, {101, -1}, {3999999999u, -1}, {4000000000u, 2}, {kMax, 2}};
  for (const auto& lookup : lookups) {
    EXPECT_EQ(LookupRange(*table, lookup.frame), lookup.index) << lookup.frame;
  }
}

}  // namespace
