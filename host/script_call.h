// Script lines such as `Config(3, 1 , 5)` or `Config(1, 0, "C:\\clips\\a.txt")`: parsed, checked
// against a method of the definition's ScriptObject and called with ScriptValue arguments.
//
// Syntax: name ( [argument {, argument}] ), blanks allowed between tokens, an optional ';' at the
// end. An argument is a decimal integer (optional '-' or '+', must fit 32 bits) or a string in
// double quotes in which \\ stands for one backslash and \" for a quote; a backslash before any
// other character stands for itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugin_records.h"

namespace tovra {

struct ScriptArgument {
  enum Kind { Int, String } kind = Int;
  int32_t integer = 0;
  std::string text;
  size_t position = 0;  // where the argument starts in the line
};

struct ScriptCall {
  std::string method;
  std::vector<ScriptArgument> arguments;
};

// Throws ScriptError (message and position) on a syntax error.
ScriptCall ParseScriptCall(std::string_view line);

// The method of `object` named `name`, or null (also when the object has no method table).
const ScriptMethod* FindScriptMethod(const ScriptObject* object, std::string_view name);

// Checks `call` against the method's signature ("0" then one letter per argument: i, s) and calls
// it with the activation as its second argument. Throws ScriptError when the method is unknown
// or the arguments do not match; HostError passes through from the method.
void CallScriptMethod(const ScriptObject* object, const ScriptCall& call,
                      FilterActivation* activation);

}  // namespace tovra
