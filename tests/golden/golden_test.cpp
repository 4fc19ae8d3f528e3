// Golden output hashes: every filter on the same test frames, per format, host interface,
// processor path, frame size and row spacing, compared with the one table that the Linux
// tests and the Windows test host both check.
//
// To regenerate the table after a deliberate change of output (review the diff!), run
//   TOVRA_GOLDEN_TABLE_OUT=$PWD/tests/golden/golden_table.inc build/tests/tovra_tests
//   --gtest_also_run_disabled_tests --gtest_filter=GoldenTable.DISABLED_Regenerate
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/golden/golden_cases.h"

namespace golden {
namespace {

const GoldenRow kGoldenTable[] = {
#include "tests/golden/golden_table.inc"
};

bool SameCase(const GoldenCase& a, const GoldenCase& b) {
  return a.filter == b.filter && a.script == b.script && a.format == b.format && a.host == b.host &&
         a.path == b.path && a.width == b.width && a.height == b.height && a.spacing == b.spacing;
}

std::vector<std::string> TableFilters() {
  std::vector<std::string> filters;
  for (const GoldenRow& row : kGoldenTable) {
    if (filters.empty() || filters.back() != row.filter) filters.push_back(row.filter);
  }
  return filters;
}

class GoldenHashes : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenHashes, OutputFramesMatchTheTable) {
  for (const GoldenRow& row : kGoldenTable) {
    if (row.filter != GetParam()) continue;
    const GoldenCase c = CaseOf(row);
    const std::vector<uint32_t> expected(row.crcs.begin(), row.crcs.begin() + row.frames);
    EXPECT_EQ(RunGoldenCase(c), expected) << CaseName(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenHashes, ::testing::ValuesIn(TableFilters()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

TEST(GoldenTable, HoldsARowForEveryCase) {
  for (const GoldenCase& c : GoldenCases()) {
    bool found = false;
    for (const GoldenRow& row : kGoldenTable) found = found || SameCase(CaseOf(row), c);
    EXPECT_TRUE(found) << "no golden row for " << CaseName(c) << "; regenerate the table";
  }
}

std::string CString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Not a check: the tool that writes the table (see the top of this file).
TEST(GoldenTable, DISABLED_Regenerate) {
  const char* target = std::getenv("TOVRA_GOLDEN_TABLE_OUT");
  ASSERT_NE(target, nullptr) << "set TOVRA_GOLDEN_TABLE_OUT to the file to write";
  std::ofstream out(target, std::ios::binary);
  out << "// Golden output CRCs, written by GoldenTable.DISABLED_Regenerate (golden_test.cpp).\n"
         "// filter, script call, format, host interface, processor path, width, height,\n"
         "// spacing, output frames, CRC-32 of each output frame\n"
         "// clang-format off\n";
  for (const GoldenCase& c : GoldenCases()) {
    const std::vector<uint32_t> crcs = RunGoldenCase(c);
    out << "{" << CString(c.filter) << ", " << CString(c.script) << ", "
        << CString(tovra::FormatName(c.format)) << ", " << c.host << ", " << CString(c.path) << ", "
        << c.width << ", " << c.height << ", " << CString(c.spacing) << ", " << crcs.size()
        << ", {";
    for (size_t i = 0; i < crcs.size(); ++i) {
      char text[16];
      std::snprintf(text, sizeof(text), "%s0x%08X", i == 0 ? "" : ", ",
                    static_cast<unsigned>(crcs[i]));
      out << text;
    }
    out << "}},\n";
  }
  out << "// clang-format on\n";
  ASSERT_TRUE(out.good());
}

}  // namespace
}  // namespace golden
