/*
 * Turns lists of frame ranges into a SequenceTable and checks the ranges, the wording of each
 * fault, and the lookup of single frames. Most tests go through ReadText or ReadFile: the text is
 * written to a temporary file, ReadSequenceFile fills a table, and an Outcome brings back either
 * the ranges or a message. Faults travel as HostError exceptions thrown out of the ThrowingHost
 * function table and caught in ReadFile. The last test needs neither file nor host and calls
 * ParseSequenceText and FindRange directly.
 */
#include "filters/telecine/sequence_file.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host_context.h"
#include "tests/support/temp_path.h"

namespace {

struct HostError {
  std::string message;
};

// Formats into the exception object first, since va_end has to run before the throw leaves the
// function. The throw ends the read at its first fault.
[[noreturn]] void ThrowError(const char* format, ...) {
  va_list values;
  va_start(values, format);
  HostError error{tovra::FormatReport(format, values)};
  va_end(values);
  throw error;
}

const HostFunctions* ThrowingHost() {
  // Built once on first use; being static, it outlives every reader that is handed the pointer.
  static const HostFunctions host = [] {
    HostFunctions functions{};
    functions.reportError = &ThrowError;
    functions.reportOutOfMemory = [] { throw HostError{"out of memory"}; };
    return functions;
  }();
  return &host;
}

struct Range {
  uint32_t first;
  uint32_t last;
  int phase;
  int polarity;
  bool operator==(const Range&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Range.
void PrintTo(const Range& range, std::ostream* out) {
  *out << range.first << "-" << range.last << " phase " << range.phase << " polarity "
       << range.polarity;
}

std::vector<Range> RangesOf(const SequenceTable& table) {
  std::vector<Range> ranges;
  for (int i = 0; i < table.count; ++i)
    ranges.push_back({table.first[i], table.last[i], table.phase[i], table.polarity[i]});
  return ranges;
}

// ASSERT_NE returns from the function it stands in, so this helper has to return void. Binary mode
// keeps the line ends exactly as the test wrote them.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The ranges read from a real file, or the host's message.
struct Outcome {
  std::vector<Range> ranges;
  // Empty after a successful read; after a fault it is set and ranges stays empty.
  std::string message;
};

Outcome ReadFile(const std::string& path, SequenceReader reader) {
  auto table = std::make_unique<SequenceTable>();
  // A reader that appended to this count instead of starting over would return 55 extra ranges.
  table->count = 55;  // a stale count from an earlier read
  try {
    ReadSequenceFile(*table, path.c_str(), reader, ThrowingHost());
  } catch (const HostError& error) {
    return {{}, error.message};
  }
  return {RangesOf(*table), ""};
}

Outcome ReadText(const std::string& text, SequenceReader reader) {
  const std::string path = tovra::testing::UniqueTempPath("sequence.txt");
  WriteFile(path, text);
  Outcome outcome = ReadFile(path, reader);
  std::remove(path.c_str());
  return outcome;
}

// The third number splits into phase = code % 5 and polarity = code / 5: 4 gives 4 and 0, 5 gives
// 0 and 1, 9 gives 4 and 1. A signed line shifts the ranges after it and replaces the earlier
// shift: +100 turns 0-4 into 100-104, then -3 turns 20-30 into 17-27, not 117-127.
TEST(SequenceFile, CodesGivePhaseAndPolarityOverTheSharedLineForm) {
  const Outcome read = ReadText("0 4 0\n5 9 4\n+100\n0 4 5\n-3\n20 30 9 trailing words\n",
                                SequenceReader::IvtcManual);
  ASSERT_EQ(read.message, "");
  EXPECT_EQ(read.ranges,
            (std::vector<Range>{{0, 4, 0, 0}, {5, 9, 4, 0}, {100, 104, 0, 1}, {17, 27, 4, 1}}));
}

// Each fault in the words of both readers; "<name>" stands for the file's path.
TEST(SequenceFile, FaultsInTheWordsOfEachReader) {
  struct Case {
    const char* text;
    const char* manual;
    const char* ivtc;
  };
  std::string tooMany;
  // One line more than the table holds. The ranges are single, distinct frames with a valid code,
  // so no other fault can come first.
  for (int i = 0; i <= SequenceTable::kCapacity; ++i)
    tooMany += std::to_string(i) + " " + std::to_string(i) + " 2\n";
  // In the overlap case, 50-60 shifted by 7 becomes 57-67, inside 0-100. Its message numbers the
  // ranges, 1 and 2, although the second one stands on the third line of text.
  const Case cases[] = {
      {"0 9 2\n\n", "Error in file on line 2.", "Error in manual file on line 2."},
      {"0 9 2\n10 19 3\n20 29 10\n", "Wrong ITVC seq. in file on line 3.",
       "Wrong ITVC seq. in manual file on line 3."},
      // The code is tested before the positions.
      {"9 0 65535\n", "Wrong ITVC seq. in file on line 1.",
       "Wrong ITVC seq. in manual file on line 1."},
      {"+1\n20 10 2\n", "Error on frame position in file on line 2.",
       "Error on frame position in manual file on line 2."},
      {"+5\n-2\n", "No line in file : <name>", "No line in file : <name>"},
      {"0 100 2\n+7\n50 60 3\n", "Overlap around lines 1 and 2.", "Overlap around lines 1 and 2."},
      {tooMany.c_str(), "More than 2048 ranges in file : <name>",
       "More than 2048 ranges in manual file : <name>"},
  };
  for (const Case& c : cases) {
    const std::string path = tovra::testing::UniqueTempPath("faults.txt");
    WriteFile(path, c.text);
    for (const auto reader : {SequenceReader::IvtcManual, SequenceReader::Ivtc}) {
      std::string expected = reader == SequenceReader::Ivtc ? c.ivtc : c.manual;
      if (const auto at = expected.find("<name>"); at != std::string::npos)
        expected.replace(at, 6, path);
      EXPECT_EQ(ReadFile(path, reader).message, expected) << std::string(c.text).substr(0, 40);
    }
    std::remove(path.c_str());
  }
}

TEST(SequenceFile, NamesThatLeadNowhere) {
  // Only the name is made, no file is written, so opening it has to fail.
  const std::string missing = tovra::testing::UniqueTempPath("missing.txt");
  EXPECT_EQ(ReadFile("", SequenceReader::IvtcManual).message, "No file selected !");
  EXPECT_EQ(ReadFile("", SequenceReader::Ivtc).message, "No file selected for manual mode !");
  EXPECT_EQ(ReadFile(missing, SequenceReader::IvtcManual).message,
            "Unable to open file : " + missing);
  EXPECT_EQ(ReadFile(missing, SequenceReader::Ivtc).message,
            "Manual mode, unable to open file : " + missing);
}

TEST(SequenceFile, AFullTableIsAcceptedAndTheFirstRangeListedWins) {
  std::string full;
  for (int i = 0; i < SequenceTable::kCapacity; ++i)
    full += std::to_string(2 * i) + " " + std::to_string(2 * i) + " 1\n";
  auto table = std::make_unique<SequenceTable>();
  ASSERT_EQ(ParseSequenceText(*table, full.data(), full.size()).kind, RangeFault::None);
  EXPECT_EQ(table->count, SequenceTable::kCapacity);
  // Each range is one even frame: the last index answers for frame 4094 when the capacity is 2048,
  // and frame 1 falls in a gap.
  EXPECT_EQ(FindRange(*table, 2 * (SequenceTable::kCapacity - 1)), SequenceTable::kCapacity - 1);
  EXPECT_EQ(FindRange(*table, 1), -1);

  // A later range that encloses an earlier one is let through; the earlier one wins inside it.
  const std::string enclosing = "10 20 1\n5 30 7\n";
  // Parses into the table that is still full; index 0 for frame 15 is right only if the old ranges
  // are dropped.
  ASSERT_EQ(ParseSequenceText(*table, enclosing.data(), enclosing.size()).kind, RangeFault::None);
  EXPECT_EQ(FindRange(*table, 15), 0);
  EXPECT_EQ(FindRange(*table, 25), 1);
  EXPECT_EQ(FindRange(*table, 31), -1);
}

}  // namespace
