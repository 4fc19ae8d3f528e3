/*
 * Reads the VirtualDub script language line by line into a ScriptChain: the filters with their
 * configuration calls, the clipping, the ranges and the frame rates. Each line is tried against
 * the filter list calls first, then the instance calls, then the other VirtualDub statements, and
 * whatever is left is an error. Lines without effect on the frames go to ignored, unknown
 * VirtualDub statements to warnings, and malformed or unsupported ones throw a UsageError with the
 * file and line. State builds up in order, so an instance index refers to the filters added so
 * far.
 */
#include "tovra/cli_script.h"

#include <cctype>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "host/host_error.h"
#include "host/script_call.h"
#include "tovra/cli_errors.h"

namespace tovra {

namespace {

constexpr std::string_view kAdd = "VirtualDub.video.filters.Add(";
constexpr std::string_view kClear = "VirtualDub.video.filters.Clear()";
constexpr std::string_view kInstance = "VirtualDub.video.filters.instance[";
constexpr std::string_view kVirtualDub = "VirtualDub.";

// Returns a view into the same text, so it must not outlive it. The casts matter because isspace
// is undefined for negative char values.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Lines that only set VirtualDub's own options, by what follows "VirtualDub.".
constexpr std::string_view kOptionOnly[] = {"audio.",
                                            "stream[",
                                            "project.",
                                            "video.SetCompression",
                                            "video.SetCompData",
                                            "video.SetMode(",
                                            "video.SetSmartRendering(",
                                            "video.SetPreserveEmptyFrames(",
                                            "video.filters.BeginUpdate(",
                                            "video.filters.EndUpdate("};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// num/den in lowest terms.
Rational Reduced(uint32_t num, uint32_t den) {
  // std::gcd is 0 only when both numbers are 0, and the test avoids dividing by it. 50/2 becomes
  // 25/1, while 30000/1001 stays as it is.
  const uint32_t common = std::gcd(num, den);
  return common ? Rational{num / common, den / common} : Rational{num, den};
}

// The count is checked as well, so a caller may index the arguments up to count once this is true.
bool AllIntegers(const std::vector<ScriptArgument>& arguments, size_t count) {
  if (arguments.size() != count) return false;
  for (const ScriptArgument& argument : arguments)
    if (argument.kind != ScriptArgument::Int) return false;
  return true;
}

// Accepts the end of a statement: blanks, an optional ';', blanks.
bool EndOfStatement(std::string_view rest) {
  rest = Trim(rest);
  // Only one semicolon is taken; a second one, or a remark after it, makes the statement
  // unreadable.
  if (!rest.empty() && rest.front() == ';') rest.remove_prefix(1);
  return Trim(rest).empty();
}

}  // namespace

// Expects the opening quote at text[0] and starts behind it without checking. On success end is
// the index just past the closing quote, counted from the start of text; when it throws, end is
// untouched.
std::string ReadScriptString(std::string_view text, size_t* end) {
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      *end = i + 1;
      return value;
    }
    // Only an escaped backslash or quote loses its backslash. In "C:\new" the backslash stays,
    // since the letter after it is neither.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      value.push_back(text[++i]);
      continue;
    }
    value.push_back(c);
  }
  throw std::invalid_argument("the string has no closing quote");
}

ScriptChain ParseVirtualDubScript(std::string_view text, const std::string& name, int firstLine) {
  ScriptChain chain;
  // The loop adds one before using the number, so the first line is reported as firstLine. Blank
  // lines count too, which keeps the numbers in step with the file.
  int number = firstLine - 1;
  std::istringstream lines{std::string(text)};
  std::string raw;
  while (std::getline(lines, raw)) {
    ++number;
    const std::string where = name + ":" + std::to_string(number);
    // A view into raw, which the next getline overwrites; whatever the chain keeps from the line
    // is copied into a string. Trimming also drops the carriage return of Windows line ends.
    const std::string_view line = Trim(raw);
    // Builds the exception without throwing it, so that the throw stays visible at each place of
    // use.
    auto unreadable = [&](const std::string& why) {
      return UsageError(where + ": cannot read this line (" + why + "): " + std::string(line));
    };
    if (line.empty()) continue;
    if (StartsWith(line, "//") || StartsWith(line, "$")) {
      chain.ignored.push_back(where + ": " + std::string(line));
      continue;
    }
    // A line that would change the frames in a way tovra cannot follow stops the run before
    // any frame is read.
    auto unhonoured = [&] {
      return UsageError(where + ": tovra cannot honour this line, which changes the frames (" +
                        std::string(line) + ")");
    };
    if (line.rfind(kAdd, 0) == 0) {
      std::string_view rest = Trim(line.substr(kAdd.size()));
      if (rest.empty() || rest.front() != '"') throw unreadable("Add wants a quoted filter name");
      size_t end = 0;
      std::string filter;
      try {
        filter = ReadScriptString(rest, &end);
      } catch (const std::invalid_argument& error) {
        throw unreadable(error.what());
      }
      // end counts from the opening quote, so the rest begins right behind the closing one.
      // Add("x"); leaves ");" here.
      rest = Trim(rest.substr(end));
      if (rest.empty() || rest.front() != ')' || !EndOfStatement(rest.substr(1)))
        throw unreadable("Add(\"name\"); expected");
      // The position in this list is the N of the instance[N] lines that follow.
      chain.filters.push_back({filter, number, {}});
      continue;
    }
    if (line.rfind(kClear, 0) == 0 && EndOfStatement(line.substr(kClear.size()))) {
      // Drops the filters together with their calls and clipping, and the next Add is instance 0
      // again. Ranges and frame rates stay.
      chain.filters.clear();
      continue;
    }
    if (line.rfind(kInstance, 0) == 0) {
      const std::string_view rest = line.substr(kInstance.size());
      size_t digits = 0;
      while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
      // At most six digits are taken, which keeps the stoul below from overflowing. For
      // "0].Config(1);" digits is 1 and the call starts at index 3.
      if (digits == 0 || digits > 6 || rest.substr(digits, 2) != "].")
        throw unreadable("instance[N]. expected");
      const size_t index = std::stoul(std::string(rest.substr(0, digits)));
      const std::string_view call = rest.substr(digits + 2);
      if (index < chain.filters.size() && StartsWith(call, "SetEnabled(")) {
        std::string_view value = call.substr(std::string_view("SetEnabled(").size());
        // The value is read by hand and not through ParseScriptCall, because the words true and
        // false are accepted beside 0 and 1.
        const size_t close = value.find(')');
        if (close == std::string_view::npos || !EndOfStatement(value.substr(close + 1)))
          throw unreadable("SetEnabled(0 or 1) expected");
        value = Trim(value.substr(0, close));
        if (value == "0" || value == "false")
          chain.filters[index].enabled = false;
        else if (value == "1" || value == "true")
          chain.filters[index].enabled = true;
        else
          throw unreadable("SetEnabled(0 or 1) expected");
        continue;
      }
      if (index < chain.filters.size() && StartsWith(call, "SetClipping(")) {
        ScriptCall clipping;
        try {
          clipping = ParseScriptCall(call);
        } catch (const ScriptError& error) {
          throw unreadable(error.what());
        }
        const auto& a = clipping.arguments;
        // The count is settled before any argument is indexed; four or five non-negative integers
        // pass.
        bool numbers = a.size() == 4 || a.size() == 5;
        for (const ScriptArgument& argument : a)
          numbers = numbers && argument.kind == ScriptArgument::Int && argument.integer >= 0;
        if (!numbers) throw unreadable("SetClipping(left, top, right, bottom[, precise]) expected");
        // Without a fifth argument precise is true, and the size test in front keeps a[4] from
        // being read when it is absent. A later SetClipping for the same filter replaces this one.
        chain.filters[index].clip = ScriptClip{a[0].integer,
                                               a[1].integer,
                                               a[2].integer,
                                               a[3].integer,
                                               a.size() < 5 || a[4].integer != 0,
                                               number};
        continue;
      }
      // Any name that begins with Config is kept as a configuration call. Other calls only warn,
      // and so do SetEnabled and SetClipping when their index matches no filter.
      if (call.rfind("Config", 0) != 0) {
        chain.warnings.push_back(where + ": ignored: " + std::string(line));
        continue;
      }
      try {
        // Parsed only to report a malformed call with its line number now; the result is dropped
        // and the text itself is stored below.
        ParseScriptCall(call);
      } catch (const ScriptError& error) {
        throw unreadable(error.what());
      }
      // A configuration call without its filter stops the run, since ignoring it would lose
      // settings. After two Add lines the valid indexes are 0 and 1.
      if (index >= chain.filters.size())
        throw UsageError(where + ": there is no filter instance[" + std::to_string(index) +
                         "] (the script has added " + std::to_string(chain.filters.size()) +
                         " so far)");
      std::string_view callText = Trim(call);
      // The call is stored without its semicolon and the blanks around it, and several calls for
      // one filter stay in script order.
      if (!callText.empty() && callText.back() == ';') callText.remove_suffix(1);
      chain.filters[index].calls.push_back({std::string(Trim(callText)), number});
      continue;
    }
    if (line.rfind(kVirtualDub, 0) == 0) {
      const std::string_view after = line.substr(kVirtualDub.size());
      bool optionOnly = false;
      // Prefixes ending in a parenthesis match that exact call, while ones such as "audio." cover
      // a whole group. This runs before the range and rate tests, so a match here is not examined
      // further.
      for (const std::string_view start : kOptionOnly)
        optionOnly = optionOnly || StartsWith(after, start);
      if (optionOnly) {
        chain.ignored.push_back(where + ": " + std::string(line));
        continue;
      }
      const size_t open = after.find('(');
      // The name up to the parenthesis is compared as a whole, so that SetRange is not mistaken
      // for SetRangeFrames, nor SetFrameRate for SetFrameRate2.
      const std::string_view what = open == std::string_view::npos ? after : after.substr(0, open);
      if (StartsWith(what, "subset.") || what == "video.SetRange" ||
          what == "video.SetRangeFrames" || what == "video.SetFrameRate" ||
          what == "video.SetFrameRate2" || what == "video.SetTargetFrameRate") {
        // Searched in the name alone, so a dot among the arguments does no harm:
        // "video.SetRange(0, 9);" gives "SetRange(0, 9);" to the parser.
        const size_t dot = what.rfind('.');
        const std::string_view callText = after.substr(dot + 1);
        if (what == "subset.Clear" || what == "subset.Delete") {
          chain.subset.clear();
          continue;
        }
        ScriptCall call;
        try {
          call = ParseScriptCall(callText);
        } catch (const ScriptError& error) {
          throw unreadable(error.what());
        }
        const auto& a = call.arguments;
        const bool twoNumbers =
            a.size() == 2 && a[0].kind == ScriptArgument::Int && a[1].kind == ScriptArgument::Int;
        if (what == "subset.AddRange") {
          if (!twoNumbers || a[0].integer < 0 || a[1].integer < 0)
            throw unreadable("AddRange(start, length) expected");
          // The source is read once, front to back.
          if (!chain.subset.empty() &&
              a[0].integer < chain.subset.back().start + chain.subset.back().length)
            throw unhonoured();
          // Because of the order test above, the ranges are sorted and do not overlap. After start
          // 0 and length 100, a start of 100 is accepted and 50 is refused. An empty range is
          // checked like the others but not stored.
          if (a[1].integer > 0) chain.subset.push_back({a[0].integer, a[1].integer});
          continue;
        }
        // Without arguments the call removes a range set earlier, so this has to come before the
        // test for two numbers.
        if (what == "video.SetRange" && a.empty()) {
          chain.range.reset();
          continue;
        }
        if (what == "video.SetRange" || what == "video.SetRangeFrames") {
          if (!twoNumbers || a[0].integer < 0 || a[1].integer < 0)
            throw unreadable(std::string(callText.substr(0, callText.find('('))) +
                             "(start, end) expected");
          // The flag tells whether the two values came from SetRangeFrames; the numbers are kept
          // as written, and a later line replaces the whole range.
          chain.range =
              ScriptRange{what == "video.SetRangeFrames", a[0].integer, a[1].integer, number};
          continue;
        }
        // Other edit-list lines (masked ranges...) change the frames in ways not followed.
        if (StartsWith(what, "subset.")) throw unhonoured();
        if (what == "video.SetTargetFrameRate") {
          if (!AllIntegers(a, 2) || a[0].integer < 0 || a[1].integer < 0 ||
              (a[0].integer > 0 && a[1].integer == 0))
            throw unreadable("SetTargetFrameRate(numerator, denominator) expected");
          // A numerator of 0 leaves no target rate and thereby cancels an earlier one; its
          // denominator may then be 0 too. The line number is recorded either way.
          chain.frameRate.target = std::nullopt;
          if (a[0].integer > 0)
            chain.frameRate.target =
                Reduced(static_cast<uint32_t>(a[0].integer), static_cast<uint32_t>(a[1].integer));
          chain.frameRate.targetLine = number;
          continue;
        }
        // SetFrameRate2(num, den, decimation), or the older SetFrameRate(microseconds per
        // frame, decimation).
        const bool fraction = what == "video.SetFrameRate2";
        // AllIntegers comes first, so back() has an element to read. The decimation is the last
        // argument in both forms and must be at least 1.
        if (!AllIntegers(a, fraction ? 3 : 2) || a.back().integer < 1 ||
            (fraction && a[0].integer > 0 && a[1].integer <= 0))
          throw unreadable(fraction ? "SetFrameRate2(numerator, denominator, decimation) expected"
                                    : "SetFrameRate(microseconds per frame, decimation) expected");
        // A negative rate asks for the video to last as long as the sound, which tovra does
        // not have.
        if (a[0].integer < 0) throw unhonoured();
        chain.frameRate.source = std::nullopt;
        // A first argument of 0 leaves the source rate unset, yet the decimation below still
        // applies. SetFrameRate(40000, 1) means 1000000/40000, reduced to 25/1.
        if (a[0].integer > 0)
          chain.frameRate.source = fraction ? Reduced(static_cast<uint32_t>(a[0].integer),
                                                      static_cast<uint32_t>(a[1].integer))
                                            : Reduced(1000000, static_cast<uint32_t>(a[0].integer));
        chain.frameRate.decimation = a.back().integer;
        chain.frameRate.decimationLine = number;
        continue;
      }
      // A statement with the VirtualDub prefix that nothing above knows does not stop the run,
      // unlike a line without the prefix.
      chain.warnings.push_back(where + ": ignored: " + std::string(line));
      continue;
    }
    throw unreadable("not a VirtualDub script statement");
  }
  return chain;
}

ScriptChain ReadVirtualDubScript(const std::string& path) {
  // Binary mode keeps the bytes as they are; line ends are dealt with by the trimming in the
  // parser. An empty file gives an empty chain, not an error.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw UsageError("cannot read the script " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return ParseVirtualDubScript(text.str(), path);
}

}  // namespace tovra
