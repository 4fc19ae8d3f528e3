/*
 * Checks that putting a Config call into a VirtualDub script changes that filter's lines and
 * leaves the others as they were. Each row of a table gives a script, a filter's index and the
 * text expected afterwards. The loop parses the script, then hands the text and the parsed chain
 * to ReplaceFilterConfig or, for an index past the last filter, to AppendFilter. The result must
 * match to the character, line ends included, and is parsed again to find the new call in its
 * place.
 */
#include "tovra/script_edit.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

struct EditCase {
  const char* name;
  const char* script;
  size_t filter;  // index among the script's filters; past the end: the filter is added
  const char* expected;
};

constexpr const char* kAdded = "Field Shift v2.3.0";
// The bare call, without the instance in front or the semicolon after it; the edit supplies both,
// as the expected texts show.
constexpr const char* kCall = "Config(2, 0, \"\")";

// Besides the lines themselves the rows fix their form: an indent stays, CR LF scripts get CR LF
// lines, and a last line without its newline gets one before more is added.
const EditCase kCases[] = {
    {"replaces the one Config line in its place",
     "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
     "VirtualDub.video.filters.instance[0].Config(10, 20);\n"
     "VirtualDub.audio.SetSource(1);\n",
     0,
     "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
     "VirtualDub.video.filters.instance[0].Config(2, 0, \"\");\n"
     "VirtualDub.audio.SetSource(1);\n"},
    {"keeps one line of several, in the place of the first",
     "VirtualDub.video.filters.Add(\"A\");\n"
     "VirtualDub.video.filters.Add(\"B\");\n"
     "  VirtualDub.video.filters.instance[1].Config(1);\n"
     "VirtualDub.video.filters.instance[0].Config(5);\n"
     "VirtualDub.video.filters.instance[1].Config(2);\n",
     1,
     "VirtualDub.video.filters.Add(\"A\");\n"
     "VirtualDub.video.filters.Add(\"B\");\n"
     "  VirtualDub.video.filters.instance[1].Config(2, 0, \"\");\n"
     "VirtualDub.video.filters.instance[0].Config(5);\n"},
    {"a filter without Config gets one after its Add line",
     "VirtualDub.video.filters.Add(\"A\");\r\nVirtualDub.video.filters.Add(\"B\");\r\n", 0,
     "VirtualDub.video.filters.Add(\"A\");\r\n"
     "VirtualDub.video.filters.instance[0].Config(2, 0, \"\");\r\n"
     "VirtualDub.video.filters.Add(\"B\");\r\n"},
    {"a new filter is added at the end with the next instance number",
     "VirtualDub.video.filters.Clear();\nVirtualDub.video.filters.Add(\"A\");", 1,
     "VirtualDub.video.filters.Clear();\nVirtualDub.video.filters.Add(\"A\");\n"
     "VirtualDub.video.filters.Add(\"Field Shift v2.3.0\");\n"
     "VirtualDub.video.filters.instance[1].Config(2, 0, \"\");\n"},
    {"an empty script becomes the filter's two lines", "", 0,
     "VirtualDub.video.filters.Add(\"Field Shift v2.3.0\");\n"
     "VirtualDub.video.filters.instance[0].Config(2, 0, \"\");\n"},
};

TEST(ScriptEdit, WritesTheFilterLinesAndKeepsTheRest) {
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScriptChain parsed = ParseVirtualDubScript(c.script, "chain.vcf");
    const std::string edited = c.filter < parsed.filters.size()
                                   ? ReplaceFilterConfig(c.script, parsed, c.filter, kCall)
                                   : AppendFilter(c.script, parsed, kAdded, kCall);
    EXPECT_EQ(edited, c.expected);
    // What was written reads back as the same chain with the new call.
    const ScriptChain reread = ParseVirtualDubScript(edited, "chain.vcf");
    // An added filter is the last one, whatever index past the end the row names. With the empty
    // script, index 0 meets one filter and stays 0.
    const size_t index = std::min(c.filter, reread.filters.size() - 1);
    // One call exactly: the row with two Config lines for the same filter must have lost the
    // second.
    ASSERT_EQ(reread.filters[index].calls.size(), 1u);
    EXPECT_EQ(reread.filters[index].calls[0].text, kCall);
  }
}

TEST(ScriptEdit, QuotesNamesAsScriptsDo) {
  EXPECT_EQ(ScriptStringLiteral("a\\b\"c"), "\"a\\\\b\\\"c\"");
}

}  // namespace
}  // namespace tovra
