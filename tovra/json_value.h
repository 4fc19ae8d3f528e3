// The little JSON tovra writes and reads back (segment plans and their records): null, true and
// false, integers, strings, arrays and objects with their keys in order.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tovra {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonValue {
 public:
  enum class Kind { Null, Bool, Integer, String, Array, Object };

  JsonValue() = default;
  JsonValue(bool value) : kind_(Kind::Bool), integer_(value) {}  // NOLINT: implicit on purpose
  JsonValue(int64_t value) : kind_(Kind::Integer), integer_(value) {}             // NOLINT
  JsonValue(int value) : kind_(Kind::Integer), integer_(value) {}                 // NOLINT
  JsonValue(std::string value) : kind_(Kind::String), text_(std::move(value)) {}  // NOLINT
  JsonValue(const char* value) : kind_(Kind::String), text_(value) {}             // NOLINT
  static JsonValue Array() { return JsonValue(Kind::Array); }
  static JsonValue Object() { return JsonValue(Kind::Object); }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }

  // Readers throw JsonError naming `what` when the value is of another kind.
  bool AsBool(const std::string& what) const;
  int64_t AsInteger(const std::string& what) const;
  const std::string& AsString(const std::string& what) const;
  const std::vector<JsonValue>& AsArray(const std::string& what) const;

  // Objects: the member `key` (JsonError when missing), or null when optional and missing.
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue* Find(const std::string& key) const;
  JsonValue& Set(const std::string& key, JsonValue value);
  // Arrays.
  JsonValue& Append(JsonValue value);

  // Two-space indented text ending in a line feed.
  std::string Text() const;

 private:
  explicit JsonValue(Kind kind) : kind_(kind) {}
  void Write(std::string& out, int indent) const;

  Kind kind_ = Kind::Null;
  int64_t integer_ = 0;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// Throws JsonError with the line of the first fault.
JsonValue ParseJson(const std::string& text);

}  // namespace tovra
