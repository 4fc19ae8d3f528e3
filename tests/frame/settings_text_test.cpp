/*
 * Checks the helpers that turn filter settings into bounded text, escape paths for script lines
 * and read arguments from script calls. The tests call them directly, without a host or a loaded
 * module, and share no state. Where a size limit matters, the buffer is first filled with a known
 * letter, so a write beyond the limit shows up as a changed byte.
 */
#include "frame/settings_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FormatSettings, CutsToCapacityAndAlwaysEndsWithZero) {
  char buffer[10];
  // Capacity counts the closing zero: of 10 bytes, 9 hold text, which ends the result right after
  // the first colon.
  FormatSettings(buffer, 10, " Offset : %d Removed : %d", 3, 1);
  EXPECT_STREQ(buffer, " Offset :");
  char untouched[4] = {'x', 'y', 'z', 0};
  // With no capacity, or a negative one, not even a closing zero may be written, or the text would
  // turn empty.
  FormatSettings(untouched, 0, "abc");
  FormatSettings(untouched, -1, "abc");
  EXPECT_STREQ(untouched, "xyz");
  // A text of capacity - 1 characters fits whole; one more character is cut.
  struct Case {
    int capacity;
    const char* text;
    const char* kept;
  };
  const Case cases[] = {{1, "abc", ""}, {4, "abc", "abc"}, {3, "abc", "ab"}, {5, "", ""}};
  for (const Case& c : cases) {
    char out[8];
    std::memset(out, 'z', sizeof out);
    FormatSettings(out, c.capacity, "%s", c.text);
    EXPECT_STREQ(out, c.kept) << c.capacity;
    // Bytes from capacity onwards must keep their filler, although the buffer itself is larger.
    for (size_t i = static_cast<size_t>(c.capacity); i < sizeof out; ++i) EXPECT_EQ(out[i], 'z');
  }
}

TEST(EscapePath, DoublesBackslashesUpTo298Characters) {
  EXPECT_STREQ(EscapePath("C:\\clips\\a.txt").text, "C:\\\\clips\\\\a.txt");
  const std::string slashes(400, '\\');
  // Each backslash adds two characters, so 149 of the 400 are taken and the length lands exactly
  // on 298.
  EXPECT_EQ(std::string(EscapePath(slashes.c_str()).text).size(), 298u);
  const std::string letters(400, 'a');
  EXPECT_EQ(std::string(EscapePath(letters.c_str()).text).size(), 298u);
  // The limit is tested before each character: a backslash taken at 297 characters is still
  // written as two.
  const std::string odd = "a" + slashes;
  // The leading letter makes the lengths odd: at 297 one more backslash is accepted, which gives 1
  // + 2 * 149 = 299 characters.
  EXPECT_EQ(std::string(EscapePath(odd.c_str()).text), "a" + std::string(298, '\\'));
  EXPECT_STREQ(EscapePath("").text, "");
}

// The host's tags: 1 an integer, 2 a pointer to an integer, 3 a string. Only 1 and 3 are read.
TEST(ScriptArguments, OnlyTheHostsIntegerAndStringTagsAreRead) {
  std::string path = "ranges.txt";
  char* text = path.data();
  int32_t pointed = 7;
  const struct {
    int32_t type;
    bool isInt, isString;
  } cases[] = {{0, false, false}, {1, true, false},  {2, false, false},
               {3, false, true},  {9, false, false}, {10, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ScriptValue value{};
    value.type = c.type;
    if (c.type == 2) {
      value.value.wide = 0;
      std::memcpy(&value.value, &text, sizeof text);  // any pointer: never read as a path
    } else if (c.type == 3) {
      // A string argument holds the address of a char pointer, one step further away than the text
      // itself.
      value.value.s = &text;
    } else {
      // Tags 0, 9 and 10 carry the 7 as well, so a reader that ignored the tag would return 7
      // where 0 is expected.
      value.value.i = pointed;
    }
    char field[kPathFieldSize];
    ScriptPath(&value, 1, 0, field);
    // field starts uninitialised, so a refused argument must still leave an empty, terminated
    // string in it.
    EXPECT_EQ(std::string(field), c.isString ? "ranges.txt" : "");
    EXPECT_EQ(ScriptInt(&value, 1, 0), c.isInt ? 7 : 0);
  }
  // Ties the plain numbers in the table above to the named tags.
  EXPECT_EQ(ScriptValue::IntPointer, 2);
  EXPECT_EQ(ScriptValue::String, 3);
}

TEST(ScriptArguments, FlagsLowBitsAndLongPaths) {
  std::string longPath(300, 'p');
  char* text = longPath.data();
  ScriptValue arguments[3]{};
  arguments[0].type = ScriptValue::Int;
  arguments[0].value.i = 5;
  arguments[1].type = ScriptValue::Int;
  arguments[1].value.i = 0x12345;
  arguments[2].type = ScriptValue::String;
  arguments[2].value.s = &text;
  // The argument is 5, which shows that a flag is not compared with 1.
  EXPECT_TRUE(ScriptFlag(arguments, 3, 0));
  // Higher bits are dropped, not clamped: 0x12345 keeps 0x2345 in 16 bits and 0x45 in 8.
  EXPECT_EQ(ScriptLow16(arguments, 3, 1), 0x2345);
  EXPECT_EQ(ScriptLow8(arguments, 3, 1), 0x45);
  // Eight spare bytes behind the field make an overrun visible without damaging other variables.
  char field[kPathFieldSize + 8];
  std::memset(field, 'z', sizeof field);
  ScriptPath(arguments, 3, 2, field);
  // Of 300 letters 254 are kept; with the closing zero they fill indexes 0 to 254.
  EXPECT_EQ(std::string(field), std::string(254, 'p'));
  EXPECT_EQ(field[255], 'z');  // nothing written past the field
}
