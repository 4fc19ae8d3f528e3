/*
 * Edits a script as text: splits it at the line feeds, changes or adds whole lines, and joins the
 * result again. The line numbers and the filter count come from a ScriptChain, which must have
 * been parsed from exactly the text passed in, or the edit lands on the wrong line.
 * ReplaceFilterConfig works in place and AppendFilter at the end; both build their call lines with
 * the same helpers.
 */
#include "tovra/script_edit.h"

#include <algorithm>
#include <vector>

namespace tovra {

namespace {

constexpr std::string_view kInstancePrefix = "VirtualDub.video.filters.instance[";

// The script's lines without their line feeds, and whether the last one had one.
struct Lines {
  std::vector<std::string> lines;
  bool finalNewline = true;
};

Lines SplitLines(std::string_view text) {
  Lines split;
  size_t start = 0;
  // A closing line feed leaves no empty line behind: "a\nb\n" gives a and b with finalNewline
  // true, "a\nb" the same two with it false. Empty text gives no lines, and JoinLines turns that
  // back into empty text.
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      split.lines.emplace_back(text.substr(start));
      split.finalNewline = false;
      break;
    }
    split.lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

std::string JoinLines(const Lines& split) {
  std::string text;
  for (size_t i = 0; i < split.lines.size(); ++i) {
    text += split.lines[i];
    if (i + 1 < split.lines.size() || split.finalNewline) text += '\n';
  }
  return text;
}

// Scripts written on Windows keep their carriage returns on the lines written here too.
std::string LineEnding(const Lines& split) {
  for (const std::string& line : split.lines)
    if (!line.empty() && line.back() == '\r') return "\r";
  return "";
}

std::string Indentation(const std::string& line) {
  return line.substr(0, line.find_first_not_of(" \t"));
}

std::string ConfigLine(size_t index, std::string_view call) {
  return std::string(kInstancePrefix) + std::to_string(index) + "]." + std::string(call) + ";";
}

}  // namespace

std::string ScriptStringLiteral(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ReplaceFilterConfig(std::string_view text, const ScriptChain& parsed, size_t index,
                                std::string_view call) {
  Lines split = SplitLines(text);
  const ScriptFilter& filter = parsed.filters.at(index);
  const std::string ending = LineEnding(split);
  std::vector<int> callLines;
  for (const ScriptFilter::Call& existing : filter.calls) callLines.push_back(existing.line);
  const int anchor = callLines.empty() ? filter.line : callLines.front();
  const std::string& anchorLine = split.lines.at(static_cast<size_t>(anchor - 1));
  const std::string replacement = Indentation(anchorLine) + ConfigLine(index, call) + ending;
  if (callLines.empty()) {
    split.lines.insert(split.lines.begin() + anchor, replacement);
  } else {
    split.lines[static_cast<size_t>(anchor - 1)] = replacement;
    // The later Config lines of the filter go, last first so that the numbers stay right.
    std::sort(callLines.begin() + 1, callLines.end());
    for (auto line = callLines.rbegin(); line + 1 != callLines.rend(); ++line)
      split.lines.erase(split.lines.begin() + (*line - 1));
  }
  return JoinLines(split);
}

std::string AppendFilter(std::string_view text, const ScriptChain& parsed,
                         std::string_view definitionName, std::string_view call) {
  Lines split = SplitLines(text);
  const std::string ending = LineEnding(split);
  // The old last line needs its line feed before another can follow it.
  split.finalNewline = true;
  split.lines.push_back("VirtualDub.video.filters.Add(" + ScriptStringLiteral(definitionName) +
                        ");" + ending);
  // Instances count from 0, so the parsed filter count is the new filter's index.
  if (!call.empty()) split.lines.push_back(ConfigLine(parsed.filters.size(), call) + ending);
  return JoinLines(split);
}

}  // namespace tovra
