// The JSON of segment plans: what tovra writes reads back the same, and damaged or hostile text
// gives one message with its line, never a crash.
#include "tovra/json_value.h"

#include <gtest/gtest.h>

namespace {

using tovra::JsonError;
using tovra::JsonValue;
using tovra::ParseJson;

TEST(JsonValue, WrittenTextReadsBackTheSame) {
  JsonValue json = JsonValue::Object();
  // Holds a quote, a backslash, a newline, a tab and another control character, which need an
  // escape in JSON.
  json.Set("name", "a \"quoted\"\\ path\n\twith\x01 controls");
  // Written as a subtraction because 9223372036854775808 does not fit the signed type before the
  // minus applies. This and the next number are the two ends of the 64-bit range.
  json.Set("frames", int64_t{-9223372036854775807 - 1});
  json.Set("big", int64_t{9223372036854775807});
  json.Set("flag", true);
  json.Set("none", JsonValue());
  // Set returns a reference to the stored value, so the list is filled in place after it has
  // joined the object.
  JsonValue& list = json.Set("list", JsonValue::Array());
  list.Append(1);
  JsonValue inner = JsonValue::Object();
  inner.Set("k", "v");
  list.Append(std::move(inner));
  json.Set("empty", JsonValue::Array());
  const std::string text = json.Text();
  const JsonValue back = ParseJson(text);
  EXPECT_EQ(back.Text(), text);
  EXPECT_EQ(back["name"].AsString("name"), "a \"quoted\"\\ path\n\twith\x01 controls");
  EXPECT_EQ(back["frames"].AsInteger("frames"), -9223372036854775807 - 1);
  EXPECT_EQ(back["list"].AsArray("list")[1]["k"].AsString("k"), "v");
  // Escapes come out as UTF-8: U+00E9 takes two bytes and U+20AC three.
  EXPECT_EQ(ParseJson("\"\\u00e9\\u20ac\"").AsString("s"), "\xc3\xa9\xe2\x82\xac");
}

TEST(JsonValue, FaultsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "line 1: a value expected"},
      {"{\n\"a\": 1,\n}", "line 3: a key expected"},
      {"[1, 2", "line 1: ']' expected"},
      {"\"open", "line 1: a string without its closing quote"},
      {"1.5", "line 1: only whole numbers are expected"},
      {"9223372036854775808", "line 1: a number out of range"},
      {"{} x", "line 1: text after the end"},
      {"\"\\q\"", "line 1: a bad escape in a string"},
      {"\"\\u12zz\"", "line 1: a bad \\u escape"},
      {"\"\\u12", "line 1: a short \\u escape"},
      {"\"a\nb\"", "line 1: a control character in a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseJson(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const JsonError& error) {
      // Compares the whole message, so a change of wording in the parser has to be made here too.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_THROW(ParseJson(std::string(100000, '[')), JsonError);  // no stack overflow
}

TEST(JsonValue, ReadersSayWhatWasExpected) {
  const JsonValue json = ParseJson("{\"n\": \"x\"}");
  try {
    json["n"].AsInteger("frames");
    ADD_FAILURE();
  } catch (const JsonError& error) {
    // The reader's argument names the value in the message: the key is "n", but the text says
    // "frames".
    EXPECT_STREQ(error.what(), "frames should be a number, not a string");
  }
  EXPECT_THROW(json["missing"], JsonError);
  // Looking up a key in a number must throw as well, not act as a missing value.
  EXPECT_THROW(JsonValue(3)["key"], JsonError);
}

}  // namespace
