// tovra analyze: IVTC's own evidence of demo:telecine in CSV, JSON, SVG and PNG, the 3:2
// pattern it finds there, and the files' shapes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "filters/telecine/ivtc_decision.h"
#include "tests/support/scratch_directory.h"
#include "tovra/ivtc_analysis.h"
#include "tovra/ivtc_plot.h"
#include "tovra/ivtc_report.h"
#include "tovra/plot_render.h"

namespace {

namespace fs = std::filesystem;
using namespace tovra;

using tovra::testing::ReadAll;

// Cells are cut at commas with no notion of quoting, so this suits text whose cells hold no comma
// themselves. An empty line gives a row with no cells.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    // getline yields nothing after a final comma: "1,," gives "1" and "", and the third cell is
    // put back here. Without it a row ending in an empty cell would come out shorter than the
    // header and fail the width checks below.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// A strict reader of JSON's grammar: true when `text` is one value and nothing else.
class JsonChecker {
 public:
  explicit JsonChecker(const std::string& text) : t_(text) {}
  // The position i_ is not reset, so a checker serves for one call. The final comparison rejects
  // text left over after the value.
  bool WellFormed() {
    Space();
    if (!Value()) return false;
    Space();
    return i_ == t_.size();
  }

 private:
  void Space() {
    while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  // Skips white space even when the character then differs, but steps past the character only on a
  // match, so callers can try one and then another.
  bool Take(char c) {
    Space();
    if (i_ < t_.size() && t_[i_] == c) return ++i_, true;
    return false;
  }
  // Leaves the position alone on a mismatch, so Value can try the next word. Near the end of the
  // text compare sees fewer than n characters, which counts as a mismatch.
  bool Word(const char* word) {
    const size_t n = std::strlen(word);
    if (t_.compare(i_, n, word) != 0) return false;
    i_ += n;
    return true;
  }
  // The character after a backslash is stepped over, so an escaped quote does not end the string.
  // A backslash at the very end pushes i_ past the text, which is why the last line checks the
  // bound again before it reads.
  bool String() {
    if (!Take('"')) return false;
    while (i_ < t_.size() && t_[i_] != '"') {
      if (static_cast<unsigned char>(t_[i_]) < 0x20) return false;
      if (t_[i_] == '\\') ++i_;
      ++i_;
    }
    return i_ < t_.size() && t_[i_++] == '"';
  }
  bool Number() {
    const size_t start = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.'))
      ++i_;
    return i_ > start;
  }
  // Descends by calling itself for members and elements, with i_ as the one shared position. For
  // {"a": [1]} it reads the key and colon, recurses for the list and again for 1, then takes ] and
  // } on the way back out.
  bool Value() {
    Space();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '{') {
      ++i_;
      // The empty object has to be taken before the loop, because the loop wants a key on each
      // pass. That same demand rejects a comma before the closing brace.
      if (Take('}')) return true;
      do {
        if (!String() || !Take(':') || !Value()) return false;
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++i_;
      if (Take(']')) return true;
      do {
        if (!Value()) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') return String();
    return Word("true") || Word("false") || Word("null") || Number();
  }
  const std::string& t_;
  size_t i_ = 0;
};

// Every element opened is closed in order, or closes itself.
bool TagsBalance(const std::string& xml) {
  // Works as a stack: an opening tag pushes its name, a closing tag must match the top one, and
  // names left at the end mean unclosed elements.
  std::vector<std::string> open;
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = xml.substr(at + 1, end - at - 1);
    // The XML declaration has no closing tag, so it must not reach the stack.
    if (tag[0] == '?') continue;
    // The search for the name's end starts at 1 to step over a closing tag's own slash: "/g" gives
    // "g", "rect/" gives "rect" and "text x=..." gives "text". With no delimiter the count is huge
    // and substr cuts it at the end of the tag.
    const std::string name =
        tag.substr(tag[0] == '/', tag.find_first_of(" />", 1) - (tag[0] == '/'));
    if (tag[0] == '/') {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      open.push_back(name);
    }
  }
  return open.empty();
}

class TovraAnalyze : public tovra::testing::ScratchDirectoryTest {
 protected:
  // The program's path is quoted for the shell but the arguments go in raw, so a caller quotes
  // what needs it, as the 'Config(1, 2)' case does. The result is the exit code.
  int Tovra(const std::string& arguments, std::string* err = nullptr) const {
    const tovra::testing::ProgramOutcome outcome =
        Capture("'" TOVRA_PROGRAM_PATH "' " + arguments, "/dev/null");
    if (err) *err = outcome.err;
    return outcome.code;
  }
};

// demo:telecine shows film frames A B C D as top fields A B B C D, bottom fields A B C D D:
// IVTC keeps frames 0 and 1, weaves frame 3's top field on frame 2's bottom one, keeps frame 4
// and drops frame 3.
TEST_F(TovraAnalyze, DemoTelecineDropsOneFrameInFiveAndRebuildsTheFilm) {
  std::string err;
  ASSERT_EQ(Tovra("analyze -i demo:telecine --frames 100 -o ivtc.csv --plot ivtc.svg", &err), 0)
      << err;
  EXPECT_NE(err.find("100 frames in 20 groups (demo:telecine, yuv420p): 20 dropped"),
            std::string::npos)
      << err;

  const auto rows = CsvRows(ReadAll(File("ivtc.csv")));
  ASSERT_EQ(rows.size(), 101u);
  const std::vector<std::string>& header = rows[0];
  // Looks columns up by their header, so these checks do not depend on the column order.
  auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<size_t>(at - header.begin());
  };
  const size_t frame = column("frame"), dropped = column("dropped"),
               groupDropped = column("group_dropped"), word2 = column("word_2");
  // 37 columns. The test of the report below shows the layout: measures from column 3, the flag
  // word at 13, its 17 single flags at 14 to 30, and the six columns of the decision from 31.
  EXPECT_EQ(header.size(), 3 + 9 + 2 + 17 + 6u);
  for (int g = 0; g < 20; ++g) {
    int droppedInGroup = 0;
    for (int p = 0; p < 5; ++p) {
      // Row 0 is the header, so frame 3 of group 2 is row 1 + 10 + 3 = 14.
      const auto& row = rows[1 + 5 * g + p];
      ASSERT_EQ(row.size(), header.size());
      EXPECT_EQ(row[frame], std::to_string(5 * g + p));
      droppedInGroup += row[dropped] == "1";
      // The last group has no frame after it to tell the pattern by.
      if (g < 19) {
        EXPECT_EQ(row[groupDropped], "3") << "group " << g;
        // The high digit is the slot of the top field's frame and the low digit that of the bottom
        // field's, with slots counted modulo 10. Group 0 gives 3 and 2, hence 0x32; group 1 takes
        // frames 8 and 7, hence 0x87.
        EXPECT_EQ(row[word2], PlanWordText((5 * g + 3) % 10 << 4 | (5 * g + 2) % 10));
      }
    }
    // Holds for the last group too, where one frame must go but the test leaves open which.
    EXPECT_EQ(droppedInGroup, 1) << "group " << g;
  }
  const std::string svg = ReadAll(File("ivtc.svg"));
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_TRUE(TagsBalance(svg));
  EXPECT_NE(svg.find("dropped frame"), std::string::npos);
}

TEST_F(TovraAnalyze, JsonAndPngAreWellFormedOnEveryInputFormat) {
  for (const char* format : {"xrgb8888", "yuyv", "uyvy", "yuv420p", "yuv444p"}) {
    SCOPED_TRACE(format);
    std::string err;
    ASSERT_EQ(Tovra(std::string("analyze -q -i demo:telecine --frames 30 --format ") + format +
                        " -o ivtc.json --plot ivtc.png",
                    &err),
              0)
        << err;
    // With -q a good run must leave standard error empty.
    EXPECT_EQ(err, "");
    const std::string json = ReadAll(File("ivtc.json"));
    EXPECT_TRUE(JsonChecker(json).WellFormed()) << json.substr(0, 400);
    EXPECT_NE(json.find("\"dropped\": 3"), std::string::npos);
    const std::string png = ReadAll(File("ivtc.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  }
}

TEST_F(TovraAnalyze, MistakesGiveOneLineAndNoFile) {
  struct Case {
    const char* arguments;
    int code;
    const char* message;
  };
  // Code 2 goes with arguments that are wrong in themselves, code 1 with files that cannot be read
  // or written.
  const Case cases[] = {
      {"-i demo:telecine -o ivtc.txt", 2, "cannot tell the kind of 'ivtc.txt' (.csv or .json)"},
      {"-i demo:telecine -o ivtc.csv --plot ivtc.gif", 2, "--plot: cannot tell the kind"},
      {"-i demo:telecine -o ivtc.csv -c 'Config(1, 2)'", 2, "IVTC"},
      {"-i nosuch.mkv -o ivtc.csv", 1, "nosuch.mkv"},
      {"-i demo:telecine -o ivtc.csv --plot no/ivtc.svg", 1,
       "cannot write no/ivtc.svg: No such file or directory"},
      {"-i demo:telecine --format rgb24 -o ivtc.csv", 2, "--format: unknown format 'rgb24'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string err;
    EXPECT_EQ(Tovra(std::string("analyze ") + c.arguments, &err), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Matters most for the unwritable plot: the CSV named beside it is fine, yet it must not stay
    // behind either. It also means that each case starts in an empty directory.
    EXPECT_TRUE(fs::is_empty(Path()));
  }
}

TEST(IvtcReport, SlotsMapToTheFramesAroundTheGroup) {
  struct Case {
    int64_t first;
    int slot;
    int64_t frame;
  };
  // Frame n sits in slot n % 10, so a slot alone fits many frames and the group's first frame
  // settles which. For the group at 35, slot 4 is frame 34 just before it, not 44, and slot 1 is
  // frame 41 just after it, not 31.
  const Case cases[] = {{0, 0, 0},   {0, 4, 4},   {5, 4, 4},   {5, 0, 10},
                        {35, 4, 34}, {35, 9, 39}, {35, 1, 41}, {1000000, 9, 999999}};
  for (const Case& c : cases) EXPECT_EQ(FrameOfSlot(c.first, c.slot), c.frame) << c.first;
}

TEST(IvtcReport, CsvAndJsonCarryEveryMeasureAndFlag) {
  IvtcAnalysis analysis;
  analysis.input = "a \"quoted\" name";
  analysis.format = "yuyv";
  for (int p = 0; p < 5; ++p) {
    AnalyzedFrame frame;
    frame.frame = p;
    frame.measures.ownTotal = 5000000000ull + p;  // past 32 bits
    frame.measures.top = 7;
    // Bit 16 together with Combed, which is bit 1, makes the 0x10002 expected below. Using the
    // highest flag shows that the last flag column is filled.
    frame.flags = p == 1 ? (1u << 16 | Combed) : 0;
    analysis.frames.push_back(frame);
  }
  analysis.frames.push_back({5, {}, 0});  // a frame after the last group
  analysis.groups.push_back({0, 1, {kShowAsIs | 0, kDeinterlaceFrame | 2, 0x32, kShowAsIs | 4}});

  const auto rows = CsvRows(IvtcCsv(analysis));
  // The header, the five frames of the group and the frame after it.
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), rows[0].size());
  EXPECT_EQ(rows[1][3], "5000000000");
  EXPECT_EQ(rows[2][13], "0x10002");
  EXPECT_EQ(rows[2][14 + 1], "1");   // combed
  EXPECT_EQ(rows[2][14 + 16], "1");  // previous_weave_combed
  EXPECT_EQ(rows[2][31], "1");       // dropped
  // The second of the group's four words, kDeinterlaceFrame | 2. The JSON check below sees the
  // same word as the one true in "deinterlaced".
  EXPECT_EQ(rows[2][34], "0x0202");
  EXPECT_EQ(rows[6][1], "");  // no group

  const std::string json = IvtcJson(analysis);
  EXPECT_TRUE(JsonChecker(json).WellFormed()) << json;
  EXPECT_NE(json.find("\"input\": \"a \\\"quoted\\\" name\""), std::string::npos);
  EXPECT_NE(json.find("\"flags\": [\"combed\", \"previous_weave_combed\"]"), std::string::npos);
  EXPECT_NE(json.find("\"deinterlaced\": [false, true, false, false]"), std::string::npos);

  const std::string svg = SvgOf(IvtcTimeline(analysis));
  EXPECT_TRUE(TagsBalance(svg));
  // The same name needs a different escape in each format: a backslash in JSON, an entity in SVG.
  EXPECT_NE(svg.find("a &quot;quoted&quot; name"), std::string::npos);
}

}  // namespace
