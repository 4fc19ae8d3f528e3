// Temporary file names of this test process's own: ctest runs test cases as parallel processes,
// so a fixed name in the temporary folder would be shared between them.
#pragma once

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tovra::testing {

inline std::string UniqueTempPath(const std::string& leaf) {
#if defined(_WIN32)
  const long process = _getpid();
#else
  const long process = getpid();
#endif
  static int serial = 0;
  const std::string name =
      "tovra-" + std::to_string(process) + "-" + std::to_string(serial++) + "-" + leaf;
  return (std::filesystem::temp_directory_path() / name).string();
}

}  // namespace tovra::testing
