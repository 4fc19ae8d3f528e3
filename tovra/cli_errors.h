// The exit codes of tovra and the error that means "the command line is wrong".
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a filter, the input or the output failed
inline constexpr int kExitUsage = 2;    // the command line (or a script, a Config text) is wrong
inline constexpr int kExitInterrupted = 130;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovra
