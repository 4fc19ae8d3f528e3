/*
 * Parses and writes a small JSON dialect around one value type. ParseJson runs a Parser, whose
 * Value looks at the next character and hands over to String, Integer, Items or Members; the last
 * two call Value again one level deeper. These methods share the cursor at_, which moves only
 * forward, and the first fault leaves through Fail as a JsonError. In the other direction Text
 * starts Write at indent 0, and Write walks the tree recursively, sending strings and keys through
 * Quote.
 */
#include "tovra/json_value.h"

#include <cstdio>
#include <limits>

namespace tovra {

namespace {

// Nesting deeper than this is refused rather than followed down the stack.
constexpr int kDeepest = 64;

void Quote(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      // The escape is six characters and a terminator, so eight bytes are enough.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Holds the text by reference, so the text must outlive the parser. String, Items and Members step
// over their opening character without testing it; the caller has already seen it at at_.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value(0);
    Space();
    // Only whitespace may follow the value: "1 2" fails here.
    if (at_ != text_.size()) Fail("text after the end");
    return value;
  }

 private:
  // Finds the line by counting line feeds before the cursor, so normal parsing carries no line
  // counter. Being noreturn, it can also end a method that has a result to return.
  [[noreturn]] void Fail(const std::string& why) const {
    int line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    throw JsonError("line " + std::to_string(line) + ": " + why);
  }
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // Skips whitespace even when the character does not match and false is returned.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("'") + c + "' expected");
  }
  // Moves the cursor only on a full match, so several words can be tried in turn. What follows the
  // word is not looked at: in "nullx" the x is left for the next read, which rejects it.
  bool Word(const char* word) {
    const std::string w = word;
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }

  JsonValue Value(int depth) {
    // The outermost value has depth 0, so depth 64 is still read and depth 65 is refused.
    if (depth > kDeepest) Fail("nested too deeply");
    Space();
    if (at_ >= text_.size()) Fail("a value expected");
    const char c = text_[at_];
    if (c == '{') return Members(depth);
    if (c == '[') return Items(depth);
    if (c == '"') return JsonValue(String());
    if (Word("null")) return JsonValue();
    if (Word("true")) return JsonValue(true);
    if (Word("false")) return JsonValue(false);
    if (c == '-' || (c >= '0' && c <= '9')) return JsonValue(Integer());
    Fail("a value expected");
  }

  int64_t Integer() {
    const bool negative = text_[at_] == '-';
    if (negative) ++at_;
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') Fail("a number expected");
    uint64_t value = 0;
    // The negative range reaches one further than the positive one, so the limit depends on the
    // sign.
    const uint64_t limit = uint64_t{std::numeric_limits<int64_t>::max()} + (negative ? 1 : 0);
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const auto digit = static_cast<uint64_t>(text_[at_++] - '0');
      // Tests before multiplying, so value never wraps. With the positive limit
      // 9223372036854775807 and 922337203685477580 read so far, a final 7 gives a bound of
      // 922337203685477580 and passes; an 8 gives 922337203685477579 and fails.
      if (value > (limit - digit) / 10) Fail("a number out of range");
      value = value * 10 + digit;
    }
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      Fail("only whole numbers are expected");
    // Negating while unsigned lets the lowest int64_t through, whose magnitude has no positive
    // int64_t.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  }

  std::string String() {
    ++at_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) Fail("a string without its closing quote");
      const char c = text_[at_];
      // Tested before the cursor moves on, so a raw line feed in a string is reported on the line
      // it ends.
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string");
      ++at_;
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail("a string without its closing quote");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          // Covers the four reads below, which do not test for the end themselves.
          if (at_ + 4 > text_.size()) Fail("a short \\u escape");
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
              code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
              code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
              code |= static_cast<unsigned>(h - 'A' + 10);
            else
              Fail("a bad \\u escape");
          }
          // UTF-8 for the basic plane; surrogates are not expected in our files.
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default:
          Fail("a bad escape in a string");
      }
    }
  }

  JsonValue Items(int depth) {
    ++at_;
    JsonValue array = JsonValue::Array();
    // The empty list is settled first because the loop wants a value after the bracket and after
    // each comma; "[1,]" therefore fails.
    if (Take(']')) return array;
    do {
      array.Append(Value(depth + 1));
    } while (Take(','));
    Expect(']');
    return array;
  }

  JsonValue Members(int depth) {
    ++at_;
    JsonValue object = JsonValue::Object();
    if (Take('}')) return object;
    do {
      Space();
      if (at_ >= text_.size() || text_[at_] != '"') Fail("a key expected");
      std::string key = String();
      Expect(':');
      // Set replaces an existing member, so a repeated key keeps its first position and takes its
      // last value.
      object.Set(key, Value(depth + 1));
    } while (Take(','));
    Expect('}');
    return object;
  }

  const std::string& text_;
  size_t at_ = 0;
};

const char* KindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "true or false";
    case JsonValue::Kind::Integer:
      return "a number";
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Array:
      return "a list";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return "?";
}

}  // namespace

bool JsonValue::AsBool(const std::string& what) const {
  if (kind_ != Kind::Bool)
    throw JsonError(what + " should be true or false, not " + KindName(kind_));
  // Booleans are stored in integer_ as 0 or 1.
  return integer_ != 0;
}

int64_t JsonValue::AsInteger(const std::string& what) const {
  if (kind_ != Kind::Integer) throw JsonError(what + " should be a number, not " + KindName(kind_));
  return integer_;
}

const std::string& JsonValue::AsString(const std::string& what) const {
  if (kind_ != Kind::String) throw JsonError(what + " should be a string, not " + KindName(kind_));
  return text_;
}

const std::vector<JsonValue>& JsonValue::AsArray(const std::string& what) const {
  if (kind_ != Kind::Array) throw JsonError(what + " should be a list, not " + KindName(kind_));
  return items_;
}

// Searches in insertion order. The pointer leads into members_, so adding another key may
// invalidate it.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [name, value] : members_)
    if (name == key) return &value;
  return nullptr;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
  if (kind_ != Kind::Object) throw JsonError("\"" + key + "\" is asked of " + KindName(kind_));
  const JsonValue* value = Find(key);
  if (!value) throw JsonError("\"" + key + "\" is missing");
  return *value;
}

// Replaces in place when the key exists and appends otherwise, which keeps the order of the
// written text stable. The returned reference may dangle once a further key is added.
JsonValue& JsonValue::Set(const std::string& key, JsonValue value) {
  for (auto& [name, member] : members_)
    if (name == key) return member = std::move(value);
  members_.emplace_back(key, std::move(value));
  return members_.back().second;
}

// The returned reference may dangle after the next Append, as the vector can move its items.
JsonValue& JsonValue::Append(JsonValue value) {
  items_.push_back(std::move(value));
  return items_.back();
}

// Appends at the current position; `indent` is the column of the line the value starts on, used
// for the closing bracket, while nested lines go two further in.
void JsonValue::Write(std::string& out, int indent) const {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  switch (kind_) {
    case Kind::Null:
      out += "null";
      return;
    case Kind::Bool:
      out += integer_ ? "true" : "false";
      return;
    case Kind::Integer:
      out += std::to_string(integer_);
      return;
    case Kind::String:
      Quote(out, text_);
      return;
    case Kind::Array: {
      // Lists of plain values stay on one line.
      bool flat = true;
      // One nested list or object is enough to put each item on its own line: [1, 2] stays flat,
      // [1, [2]] is broken up. An empty list counts as flat and gives "[]".
      for (const JsonValue& item : items_)
        flat = flat && item.kind_ != Kind::Array && item.kind_ != Kind::Object;
      out += '[';
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += flat ? ", " : ",";
        if (!flat) out += "\n" + inner;
        items_[i].Write(out, indent + 2);
      }
      if (!flat && !items_.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out += ']';
      return;
    }
    case Kind::Object:
      out += '{';
      for (size_t i = 0; i < members_.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += inner;
        Quote(out, members_[i].first);
        out += ": ";
        members_[i].second.Write(out, indent + 2);
      }
      // Without this test an empty object would be split over two lines instead of "{}".
      if (!members_.empty()) out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out += '}';
      return;
  }
}

std::string JsonValue::Text() const {
  std::string out;
  Write(out, 0);
  return out + "\n";
}

JsonValue ParseJson(const std::string& text) { return Parser(text).Document(); }

}  // namespace tovra
