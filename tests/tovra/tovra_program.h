// Running the tovra program from a test: each test gets a folder of its own, in which tovra
// runs with its standard output and error kept.
#pragma once

#include <string>

#include "tests/support/scratch_directory.h"

namespace tovra::testing {

// A 4:4:4 Y4M clip of `width` x `height` frames, each filled with one letter of `frames`.
inline std::string LetterClip(const std::string& frames, int width = 4, int height = 2,
                              const std::string& rate = "30:1") {
  std::string y4m = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                    rate + " C444\n";
  for (const char frame : frames)
    y4m += "FRAME\n" + std::string(static_cast<size_t>(width) * height * 3, frame);
  return y4m;
}

class TovraProgramTest : public ScratchDirectoryTest {
 protected:
  // Runs tovra in the test's folder; `arguments` are shell words. `stdinFrom` and `stdoutTo` are
  // shell redirections' targets (stdout empty: kept in the outcome).
  ProgramOutcome Tovra(const std::string& arguments, const std::string& stdinFrom = "/dev/null",
                       const std::string& stdoutTo = "") const {
    return Capture("'" TOVRA_PROGRAM_PATH "' " + arguments + " < '" + stdinFrom + "'", stdoutTo);
  }
};

}  // namespace tovra::testing
