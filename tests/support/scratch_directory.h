// A folder of a test's own under the temporary folder, gone with all it holds when the test ends;
// commands run in it through the shell, as a user would run them there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tovra::testing {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The exit code in a std::system() status; -1 when the command did not end by itself.
inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

inline bool HaveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// A command's exit code and what it wrote on its standard output and error.
struct ProgramOutcome {
  int code = -1;
  std::string out;
  std::string err;
};

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovra-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder " + pattern);
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }
  std::string Read(const std::string& name) const { return ReadAll(File(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteAll(File(name), bytes);
  }
  // The names of what the folder holds, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs `command` through the shell in this folder; answers its exit code.
  int Shell(const std::string& command) const {
    return ExitCode(std::system(("cd '" + path_.string() + "' && " + command).c_str()));
  }
  // Runs `command` with its standard output into `stdoutTo` (empty: kept in the outcome) and its
  // standard error kept; the files that catch them go, so the folder holds what the command made.
  ProgramOutcome Capture(const std::string& command, const std::string& stdoutTo = "") const {
    const std::string out = stdoutTo.empty() ? ".stdout" : stdoutTo;
    ProgramOutcome outcome;
    outcome.code = Shell(command + " > '" + out + "' 2> .stderr");
    if (stdoutTo.empty()) outcome.out = Read(".stdout");
    outcome.err = Read(".stderr");
    std::filesystem::remove(File(".stdout"));
    std::filesystem::remove(File(".stderr"));
    return outcome;
  }

 private:
  std::filesystem::path path_;
};

// A test fixture with a scratch folder of each test's own.
class ScratchDirectoryTest : public ::testing::Test, public ScratchDirectory {};

}  // namespace tovra::testing
