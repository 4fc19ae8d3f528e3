// Script lines: parsing, signature checks and the ScriptValue arguments a method receives.
#include "host/script_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_error.h"

namespace tovra {
namespace {

// Follows a script line from text to callback: ParseScriptCall splits it into a method name and
// typed arguments, and CallScriptMethod finds the method in an object's table, checks the
// arguments against its signature and calls it. Record is the callback behind both table entries
// and leaves what it was given in a global, which a test reads after the call. Failures at either
// stage are thrown as ScriptError, and those from parsing carry the position in the line.
struct Received {
  void* activation = nullptr;
  std::vector<ScriptValue> values;
  std::vector<std::string> texts;
};
Received received;

// Clears the previous call first, so nothing stale is left when a call has no arguments. Strings
// are copied here because the tests look at them only after the call has returned; a value of
// another type gets an empty text, which keeps the two lists in step.
void Record(ScriptInterpreter*, void* activation, ScriptValue* arguments, int count) {
  received = {};
  received.activation = activation;
  for (int i = 0; i < count; ++i) {
    received.values.push_back(arguments[i]);
    received.texts.push_back(arguments[i].type == ScriptValue::String ? *arguments[i].value.s : "");
  }
}

// A signature is a leading 0 and then one letter per argument, i for an integer and s for a
// string, so "0iis" takes two integers and a string. The entry of nulls ends the table.
const ScriptMethod kMethods[] = {
    {&Record, "Config", "0iis"}, {&Record, "Other", "0"}, {nullptr, nullptr, nullptr}};
const ScriptObject kObject{nullptr, kMethods, nullptr};

TEST(ScriptCall, ParsesIntegersAndQuotedPaths) {
  // Spaces around the parts, a plus sign and a closing semicolon are all accepted. Inside quotes,
  // a backslash before a backslash or a quote is dropped.
  const ScriptCall call =
      ParseScriptCall("  Config( -3,+1 , 2147483647 ,\"C:\\\\a \\\"b\\\".txt\" ) ;");
  EXPECT_EQ(call.method, "Config");
  ASSERT_EQ(call.arguments.size(), 4u);
  EXPECT_EQ(call.arguments[0].integer, -3);
  EXPECT_EQ(call.arguments[1].integer, 1);
  EXPECT_EQ(call.arguments[2].integer, 2147483647);
  EXPECT_EQ(call.arguments[3].kind, ScriptArgument::String);
  EXPECT_EQ(call.arguments[3].text, "C:\\a \"b\".txt");
  // The lowest value has no positive counterpart in 32 bits, so the range check has to take the
  // sign into account.
  EXPECT_EQ(ParseScriptCall("Config(-2147483648)").arguments[0].integer, INT32_MIN);
  EXPECT_TRUE(ParseScriptCall("Other()").arguments.empty());
  EXPECT_EQ(ParseScriptCall("Config(\"\")").arguments[0].text, "");
  // A backslash before another character is kept as it stands.
  EXPECT_EQ(ParseScriptCall("Config(\"a\\b\")").arguments[0].text, "a\\b");
}

struct BadLine {
  const char* line;
  size_t position;
};

TEST(ScriptCall, SyntaxErrorsNameTheirPosition) {
  // Positions count from 0. In "Config(1 2)" the 2 at 9 stands where a comma or bracket was due; a
  // line that ends too soon is reported at its length, as 6 for "Config". An unclosed string
  // points at its opening quote and a number out of range at its first character, but a lone minus
  // sign at the place after it, 8.
  const BadLine lines[] = {
      {"", 0},
      {"(1)", 0},
      {"Config", 6},
      {"Config(1 2)", 9},
      {"Config(1,)", 9},
      {"Config(1", 8},
      {"Config(\"abc)", 7},
      {"Config(x)", 7},
      {"Config(1) 2", 10},
      {"Config(2147483648)", 7},
      {"Config(-2147483649)", 7},
      {"Config(-)", 8},
      {"Config(99999999999999999999)", 7},
  };
  for (const BadLine& bad : lines) {
    try {
      ParseScriptCall(bad.line);
      ADD_FAILURE() << "accepted: " << bad.line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.position(), bad.position) << bad.line << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(bad.line), std::string::npos);
    }
  }
}

TEST(ScriptCall, CallsTheMethodWithTypedValuesAndTheActivation) {
  FilterActivation activation{};
  CallScriptMethod(&kObject, ParseScriptCall("Config(7, -1, \"C:\\\\clips\\\\a.txt\")"),
                   &activation);
  EXPECT_EQ(received.activation, &activation);
  // An ASSERT, because the entries are indexed below.
  ASSERT_EQ(received.values.size(), 3u);
  EXPECT_EQ(received.values[0].type, ScriptValue::Int);
  EXPECT_EQ(received.values[0].value.i, 7);
  EXPECT_EQ(received.values[1].value.i, -1);
  EXPECT_EQ(received.values[2].type, ScriptValue::String);
  EXPECT_EQ(received.texts[2], "C:\\clips\\a.txt");
  CallScriptMethod(&kObject, ParseScriptCall("Other()"), &activation);
  // The call before left three values, so an empty list shows that Record ran again with a count
  // of 0.
  EXPECT_TRUE(received.values.empty());
}

TEST(ScriptCall, SignatureMismatchesAreRefused) {
  FilterActivation activation{};
  // In turn: too few arguments, a wrong type at the end, a wrong type at the start, too many, an
  // unknown method, and an argument for a method that takes none.
  const char* lines[] = {"Config(1, 2)",           "Config(1, 2, 3)", "Config(\"a\", 2, \"b\")",
                         "Config(1, 2, \"a\", 4)", "Missing(1)",      "Other(1)"};
  for (const char* line : lines) {
    received = {};
    // Record would replace this address with that of the activation, so finding it unchanged
    // proves that the refusal came before the call.
    received.activation = &received;  // marks "not called"
    EXPECT_THROW(CallScriptMethod(&kObject, ParseScriptCall(line), &activation), ScriptError)
        << line;
    EXPECT_EQ(received.activation, &received) << line;
  }
  const ScriptObject noMethods{nullptr, nullptr, nullptr};
  EXPECT_THROW(CallScriptMethod(&noMethods, ParseScriptCall("Config(1)"), &activation),
               ScriptError);
  // Looking a method up on no object at all gives null and does not throw, unlike calling one.
  EXPECT_EQ(FindScriptMethod(nullptr, "Config"), nullptr);
  EXPECT_EQ(FindScriptMethod(&kObject, "Other"), &kMethods[1]);
}

}  // namespace
}  // namespace tovra
