// Errors the substitute host raises. reportError and reportOutOfMemory of the host function table
// throw HostError, so a filter's failure unwinds straight back to the caller of the callback.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

// A failure the module reported through the host (reportError / reportOutOfMemory), or a module
// file that could not be loaded or entered.
class HostError : public std::runtime_error {
 public:
  enum class Kind { Reported, OutOfMemory, Loading };

  HostError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }
  bool outOfMemory() const { return kind_ == Kind::OutOfMemory; }

 private:
  Kind kind_;
};

// The text every out-of-memory report carries.
inline constexpr const char* kOutOfMemoryMessage = "Out of memory";

// A script line that does not parse or does not match the method's signature. `position` is the
// 0-based character index in the line where the problem was found.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& message, size_t position)
      : std::runtime_error(message), position_(position) {}
  size_t position() const { return position_; }

 private:
  size_t position_;
};

}  // namespace tovra
