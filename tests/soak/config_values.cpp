/*
 * Writes a small set of text and binary files to a temporary folder and builds random script calls
 * that may name them. The constructor fills the folder and the destructor removes it, so paths
 * handed out for those files are good only while the object lives. RandomScriptCall walks a
 * signature and takes its values from RandomInteger and PickPath, quoting the strings on the way.
 * The caller passes in the random source, so the order of draws decides both the file contents and
 * the calls.
 */
#include "tests/soak/config_values.h"

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_path.h"

namespace tovra::soak {
namespace {

// Data lines that ascend and never overlap, an offset line now and then, the third number
// mostly in the range every reader accepts.
std::string RangeText(Random& random, int lines) {
  // With frame at 2 and a draw of 4 the line starts "2 6", and the next range begins between 7 and
  // 10, so neighbours may touch but not share a frame.
  std::string text;
  uint32_t frame = static_cast<uint32_t>(random.Between(0, 3));
  for (int i = 0; i < lines; ++i) {
    if (random.Chance(5)) text += random.Chance(50) ? "+3\n" : "-1\n";
    const uint32_t last = frame + static_cast<uint32_t>(random.Between(0, 9));
    text += std::to_string(frame) + " " + std::to_string(last) + " " +
            std::to_string(random.Between(0, 4)) + "\n";
    frame = last + 1 + static_cast<uint32_t>(random.Between(0, 3));
  }
  return text;
}

// Binary mode keeps "\n" and the random bytes as they are; text mode would alter them on Windows.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

ScriptFiles::ScriptFiles(Random& random) {
  folder_ = testing::UniqueTempPath("soak");
  std::filesystem::create_directories(folder_);
  goodRanges_ = folder_ + "/ranges.txt";
  manyRanges_ = folder_ + "/many ranges.txt";
  brokenRanges_ = folder_ + "/broken.txt";
  binary_ = folder_ + "/binary.bin";
  Write(goodRanges_, RangeText(random, 6));
  Write(manyRanges_, RangeText(random, 2100));  // more lines than a table holds
  // In order: one valid line, an empty line, a range whose end lies before its start, and a line
  // with a single number.
  Write(brokenRanges_, "0 10 1\n\n20 5 9\n30\n");
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random.Between(0, 255));
  Write(binary_, bytes);
}

ScriptFiles::~ScriptFiles() {
  // The error_code overload reports a failed removal without throwing, since an exception leaving
  // a destructor would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string ScriptFiles::PickPath(Random& random) const {
  // The good file holds three of the ten labels, so usable settings stay more common than any
  // single kind of bad path.
  switch (random.Between(0, 9)) {
    case 0:
    case 1:
    case 2:
      return goodRanges_;
    case 3:
      return manyRanges_;
    case 4:
      return brokenRanges_;
    case 5:
      return binary_;
    case 6:
      return folder_ + "/missing.txt";
    case 7:
      // Either the folder itself, which exists but is no file, or an empty name.
      return random.Chance(50) ? folder_ : std::string();
    case 8:
      return folder_ + "/" + std::string(300, 'x');
    default:
      return std::string(static_cast<size_t>(random.Between(1, 400)), '\\');
  }
}

int32_t RandomInteger(Random& random) {
  switch (random.Between(0, 9)) {
    case 0:
    case 1:
    case 2:
      return static_cast<int32_t>(random.Between(0, 8));
    case 3:
      return static_cast<int32_t>(random.Between(0, 1));
    case 4:
      return static_cast<int32_t>(random.Between(-8, -1));
    case 5:
      return static_cast<int32_t>(random.Between(0, 255));
    case 6:
      return static_cast<int32_t>(random.Between(0, 2000));
    case 7:
      return random.Pick<int32_t>(
          {INT_MIN, INT_MAX, INT_MIN + 1, 65535, 65536, 256, -256, 32767, -32768, 1 << 30});
    default:
      // The first cast keeps the low 32 bits of the draw, the second reads them as signed, so
      // large draws come out negative.
      return static_cast<int32_t>(static_cast<uint32_t>(random.Next()));
  }
}

// The text a\b comes back as "a\\b", quotes included, so a path with backslashes survives the
// script reader's unescaping.
std::string QuotedScriptString(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string RandomScriptCall(Random& random, std::string_view method, std::string_view signature,
                             const ScriptFiles& files) {
  // Half the calls stay among small values, where most settings are valid and the filter runs.
  const bool tame = random.Chance(50);
  std::string call = std::string(method) + "(";
  // Starts at 1 because signature[0] is not an argument: "0iis" gives two integers and a string,
  // "0" gives empty parentheses. A letter other than 's' is treated as an integer.
  for (size_t i = 1; i < signature.size(); ++i) {
    if (i > 1) call += ", ";
    if (signature[i] == 's') {
      call +=
          QuotedScriptString(tame && random.Chance(70) ? files.GoodPath() : files.PickPath(random));
    } else {
      call += std::to_string(tame ? random.Between(0, random.Chance(80) ? 8 : 64)
                                  : RandomInteger(random));
    }
  }
  return call + ")";
}

}  // namespace tovra::soak
