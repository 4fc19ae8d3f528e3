// Fuzz target for the VirtualDub script reader that tovra's --script uses. Besides not
// crashing: it either reads the script or names the line it cannot read; every filter and call
// it keeps points at a line of the script, every kept call is a Config call that parses, and a
// quoted string it reads, quoted again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/script_call.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_script.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kName = "fuzz.vcf";

int LineCount(std::string_view text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

void CheckScript(std::string_view text) {
  tovra::ScriptChain chain;
  try {
    chain = tovra::ParseVirtualDubScript(text, kName);
  } catch (const tovra::UsageError& error) {
    Require(std::string_view(error.what()).rfind(std::string(kName) + ":", 0) == 0);
    return;
  }
  const int lines = LineCount(text);
  for (const tovra::ScriptFilter& filter : chain.filters) {
    Require(filter.line >= 1 && filter.line <= lines);
    for (const tovra::ScriptFilter::Call& call : filter.calls) {
      Require(call.line > filter.line && call.line <= lines);
      Require(call.text.rfind("Config", 0) == 0);
      tovra::ParseScriptCall(call.text);  // a ScriptError here ends the run as a finding
    }
  }
  for (const std::string& warning : chain.warnings)
    Require(warning.rfind(std::string(kName) + ":", 0) == 0);
  for (const std::string& ignored : chain.ignored)
    Require(ignored.rfind(std::string(kName) + ":", 0) == 0);
}

void CheckString(std::string_view text) {
  if (text.empty() || text.front() != '"') return;
  size_t end = 0;
  std::string value;
  try {
    value = tovra::ReadScriptString(text, &end);
  } catch (const std::invalid_argument&) {
    return;
  }
  Require(end >= 2 && end <= text.size() && text[end - 1] == '"');
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += "\"";
  size_t again = 0;
  Require(tovra::ReadScriptString(quoted, &again) == value && again == quoted.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScript(text);
  CheckString(text);
  return 0;
}
