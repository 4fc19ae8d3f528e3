// Random arguments for a filter's script method, drawn from its signature ("0iis": two
// integers and a path): integers from the awkward corners of 32 bits as often as from the
// everyday range, paths to good, bad, missing and overlong files.
#pragma once

#include <string>
#include <string_view>

#include "tests/soak/soak_random.h"

namespace tovra::soak {

// Text files the string arguments may name, written once per process. Their contents follow
// the frame-range / telecine sequence line syntax, or break it.
class ScriptFiles {
 public:
  explicit ScriptFiles(Random& random);
  ~ScriptFiles();
  ScriptFiles(const ScriptFiles&) = delete;
  ScriptFiles& operator=(const ScriptFiles&) = delete;

  // A path for a string argument: a good range file, a broken one, a binary one, a missing
  // file, a folder, an empty name, a name of 300 characters, a run of backslashes.
  std::string PickPath(Random& random) const;
  const std::string& GoodPath() const { return goodRanges_; }

 private:
  std::string folder_;
  std::string goodRanges_, manyRanges_, brokenRanges_, binary_;
};

// One argument value for signature letter 'i'.
int32_t RandomInteger(Random& random);

// "Config(…)" with random arguments for `signature` ("0" then one letter per argument),
// string arguments quoted for the script reader.
std::string RandomScriptCall(Random& random, std::string_view method, std::string_view signature,
                             const ScriptFiles& files);

// `text` between double quotes with backslashes and quotes escaped.
std::string QuotedScriptString(std::string_view text);

}  // namespace tovra::soak
