/*
 * Turns a one-line call into a method name and typed arguments, finds the name in an object's
 * method table and invokes it. A Parser walks the line once with a single cursor, and its failures
 * become ScriptErrors that carry a position. CallScriptMethod compares the argument count and
 * types with the signature before the method runs, so a mismatched line never reaches the filter.
 */
#include "host/script_call.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "host/host_error.h"

namespace tovra {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view line) : line_(line) {}

  ScriptCall Parse() {
    ScriptCall call;
    SkipBlanks();
    call.method = Name();
    SkipBlanks();
    Expect('(');
    SkipBlanks();
    // The empty list is taken here because the loop demands an argument on every pass. That same
    // demand makes a trailing comma, as in `f(1,)`, an error.
    if (Peek() == ')') {
      ++at_;
    } else {
      for (;;) {
        SkipBlanks();
        call.arguments.push_back(Argument());
        SkipBlanks();
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        if (Peek() == ')') {
          ++at_;
          break;
        }
        Fail("expected ',' or ')'");
      }
    }
    SkipBlanks();
    if (Peek() == ';') ++at_;
    SkipBlanks();
    if (at_ != line_.size()) Fail("unexpected text after ')'");
    return call;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { Fail(what, at_); }
  // Takes the position separately so that an error noticed late, such as an unterminated string,
  // can point at the start of its argument.
  [[noreturn]] void Fail(const std::string& what, size_t position) const {
    throw ScriptError(
        what + " at position " + std::to_string(position) + " in: " + std::string(line_), position);
  }

  // Past the end this answers '\0', which matches none of the characters the parser looks for, so
  // callers can test it without a bounds check.
  char Peek() const { return at_ < line_.size() ? line_[at_] : '\0'; }
  bool AtEnd() const { return at_ >= line_.size(); }

  void SkipBlanks() {
    while (!AtEnd() &&
           (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\r' || line_[at_] == '\n'))
      ++at_;
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++at_;
  }

  std::string Name() {
    const size_t start = at_;
    // The cast matters: the <cctype> functions are undefined for negative char values other than
    // EOF.
    auto isStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    auto isPart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (AtEnd() || !isStart(line_[at_])) Fail("expected a method name");
    while (!AtEnd() && isPart(line_[at_])) ++at_;
    return std::string(line_.substr(start, at_ - start));
  }

  ScriptArgument Argument() {
    if (Peek() == '"') return StringArgument();
    if (Peek() == '-' || Peek() == '+' || std::isdigit(static_cast<unsigned char>(Peek())))
      return IntegerArgument();
    Fail("expected an integer or a string");
  }

  ScriptArgument IntegerArgument() {
    ScriptArgument argument;
    argument.kind = ScriptArgument::Int;
    argument.position = at_;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = line_[at_++] == '-';
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected a digit");
    int64_t value = 0;
    // One more than the largest int32, 2147483648, is let through so that -2147483648 can be read;
    // without a minus sign the test after the loop rejects it. Checking after each digit also
    // keeps value far below the int64 limit, however many digits follow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + (line_[at_++] - '0');
      if (value > kLimit) Fail("integer out of the 32-bit range", argument.position);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max())
      Fail("integer out of the 32-bit range", argument.position);
    argument.integer = static_cast<int32_t>(value);
    return argument;
  }

  ScriptArgument StringArgument() {
    ScriptArgument argument;
    argument.kind = ScriptArgument::String;
    argument.position = at_;
    ++at_;  // opening quote
    for (;;) {
      if (AtEnd()) Fail("unterminated string", argument.position);
      const char c = line_[at_++];
      if (c == '"') break;
      // The escaped character is consumed here, so an escaped quote never reaches the test that
      // ends the string. In `C:\clips` the backslash is followed by c, so it is kept as it is.
      if (c == '\\' && (Peek() == '\\' || Peek() == '"')) {
        argument.text += line_[at_++];
      } else {
        argument.text += c;
      }
    }
    return argument;
  }

  std::string_view line_;
  size_t at_ = 0;
};

}  // namespace

ScriptCall ParseScriptCall(std::string_view line) { return Parser(line).Parse(); }

const ScriptMethod* FindScriptMethod(const ScriptObject* object, std::string_view name) {
  if (object == nullptr || object->methods == nullptr) return nullptr;
  // The table ends at an entry whose function and name are both null. An entry without a name is
  // passed over, and the first of several equal names wins.
  for (const ScriptMethod* method = object->methods;
       method->function != nullptr || method->name != nullptr; ++method) {
    if (method->name != nullptr && name == method->name) return method;
  }
  return nullptr;
}

void CallScriptMethod(const ScriptObject* object, const ScriptCall& call,
                      FilterActivation* activation) {
  const ScriptMethod* method = FindScriptMethod(object, call.method);
  if (method == nullptr || method->function == nullptr)
    throw ScriptError("the filter has no script method " + call.method, 0);

  // The signature's first character is the return type; one letter per argument follows.
  const char* signature = method->signature != nullptr ? method->signature : "";
  // A signature of "0is" leaves "is", so two arguments are expected. A null or empty signature
  // means none.
  const std::string_view letters =
      std::strlen(signature) > 0 ? std::string_view(signature + 1) : std::string_view();
  if (letters.size() != call.arguments.size()) {
    throw ScriptError(
        call.method + " takes " + std::to_string(letters.size()) + " arguments, the line gives " +
            std::to_string(call.arguments.size()),
        call.arguments.size() > letters.size() ? call.arguments[letters.size()].position : 0);
  }

  // The string values hold the address of a textPointers slot, which in turn points into texts.
  // Both vectors get their full size here and must not be resized before the method returns.
  std::vector<std::string> texts(call.arguments.size());
  std::vector<char*> textPointers(call.arguments.size(), nullptr);
  std::vector<ScriptValue> values(call.arguments.size());
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const ScriptArgument& argument = call.arguments[i];
    const char expected = letters[i];
    const bool matches = (expected == 'i' && argument.kind == ScriptArgument::Int) ||
                         (expected == 's' && argument.kind == ScriptArgument::String);
    if (!matches) {
      throw ScriptError("argument " + std::to_string(i + 1) + " of " + call.method + " must be " +
                            (expected == 'i' ? "an integer" : "a string"),
                        argument.position);
    }
    ScriptValue& value = values[i];
    value.owner = nullptr;
    if (argument.kind == ScriptArgument::Int) {
      value.type = ScriptValue::Int;
      value.value.wide = 0;
      value.value.i = argument.integer;
    } else {
      // The text is copied because call is const, while the value has to lead to a writable char
      // pointer.
      texts[i] = argument.text;
      textPointers[i] = texts[i].data();
      value.type = ScriptValue::String;
      value.value.wide = 0;
      value.value.s = &textPointers[i];
    }
  }
  // The strings live in this function's locals, so a method that wants to keep one must copy it
  // before returning.
  method->function(nullptr, activation, values.empty() ? nullptr : values.data(),
                   static_cast<int>(values.size()));
}

}  // namespace tovra
