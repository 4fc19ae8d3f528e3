#include "tovra/field_order.h"

#include <cstdio>

namespace tovra {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The first two integers of a script line "Config(a, b, ...)"; missing ones stay -1.
std::pair<int, int> FirstTwoArguments(const std::string& script) {
  int first = -1, second = -1;
  std::sscanf(script.c_str(), "Config(%d , %d", &first, &second);
  return {first, second};
}

}  // namespace

char FieldOrderAfter(FilterChain& chain, char input) {
  char order = input;
  for (size_t index = 0; index < chain.size(); ++index) {
    const std::string& name = chain.name(index);
    if (StartsWith(name, "Deinterlace v")) {
      // Blending and rebuilding give whole pictures; file mode treats only its frame ranges.
      const auto [mode, fileMode] = FirstTwoArguments(chain.filter(index).ScriptLine());
      if (fileMode == 0 && mode >= 1 && mode <= 6) order = 'p';
    } else if (StartsWith(name, "Deinterlace II") || StartsWith(name, "Smart Deinterlace")) {
      order = 'p';
    } else if (StartsWith(name, "IVTC v")) {
      // Progressive output rebuilds the film's pictures; Stable telecine weaves fields again.
      if (FirstTwoArguments(chain.filter(index).ScriptLine()).first == 1) order = 'p';
    } else if (StartsWith(name, "IVTC Manual")) {
      // Output mode 1 gives progressive pictures; the steady pattern keeps woven fields.
      const int outputMode = FirstTwoArguments(chain.filter(index).ScriptLine()).second;
      if (outputMode == 1) order = 'p';
    } else if (StartsWith(name, "InterlaceMotion")) {
      order = 't';  // even rows from the earlier frame
    }
  }
  return order;
}

std::string FieldOrderText(char order) {
  switch (order) {
    case 'p':
      return "progressive";
    case 't':
      return "top field first";
    case 'b':
      return "bottom field first";
    default:
      return "unknown field order";
  }
}

std::optional<char> FieldOrderFromName(const std::string& name) {
  if (name == "tff") return 't';
  if (name == "bff") return 'b';
  if (name == "progressive") return 'p';
  return std::nullopt;
}

std::vector<std::string> FieldOrderWarnings(FilterChain& chain, char input) {
  std::vector<std::string> warnings;
  if (input != 't' && input != 'b') return warnings;
  for (size_t index = 0; index < chain.size(); ++index) {
    if (!StartsWith(chain.name(index), "Deinterlace v")) continue;
    const std::string settings = chain.filter(index).SettingsLine();
    const char set = settings.find("(TFF)") != std::string::npos   ? 't'
                     : settings.find("(BFF)") != std::string::npos ? 'b'
                                                                   : input;
    if (set != input)
      warnings.push_back(chain.name(index) + " is set to " + (set == 't' ? "TFF" : "BFF") +
                         " but the input is " + FieldOrderText(input));
  }
  return warnings;
}

}  // namespace tovra
