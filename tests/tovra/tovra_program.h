// Running the tovra program from a test: each test gets a folder of its own, in which tovra
// runs with its standard output and error kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovra::testing {

struct ProgramOutcome {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 4:4:4 Y4M clip of `width` x `height` frames, each filled with one letter of `frames`.
inline std::string LetterClip(const std::string& frames, int width = 4, int height = 2,
                              const std::string& rate = "30:1") {
  std::string y4m = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                    rate + " C444\n";
  for (const char frame : frames)
    y4m += "FRAME\n" + std::string(static_cast<size_t>(width) * height * 3, frame);
  return y4m;
}

class TovraProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovra-run-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Runs tovra in the test's folder; `arguments` are shell words.
  ProgramOutcome Tovra(const std::string& arguments) {
    const std::string command = "cd '" + directory_.string() + "' && '" TOVRA_PROGRAM_PATH "' " +
                                arguments + " < /dev/null > .stdout 2> .stderr";
    ProgramOutcome outcome;
    const int status = std::system(command.c_str());
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFileBytes(directory_ / ".stdout");
    outcome.err = ReadFileBytes(directory_ / ".stderr");
    std::filesystem::remove(directory_ / ".stdout");
    std::filesystem::remove(directory_ / ".stderr");
    return outcome;
  }

  std::filesystem::path File(const std::string& name) const { return directory_ / name; }
  std::string Read(const std::string& name) const { return ReadFileBytes(File(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(File(name), bytes);
  }

  std::filesystem::path directory_;
};

}  // namespace tovra::testing
