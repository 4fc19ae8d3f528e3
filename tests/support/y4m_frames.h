// A Y4M file split into its header line and frame pictures, for the tests that compare what
// the tovra program wrote with the filter's own frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovra::testing {

// A Y4M file's header line and frame pictures.
struct Y4m {
  std::string header;
  std::vector<std::string> frames;
};
inline Y4m ReadY4m(const std::string& bytes, size_t frameBytes) {
  Y4m y4m;
  size_t at = bytes.find('\n') + 1;
  y4m.header = bytes.substr(0, at);
  while (at < bytes.size()) {
    at = bytes.find('\n', at) + 1;  // FRAME
    y4m.frames.push_back(bytes.substr(at, frameBytes));
    at += frameBytes;
  }
  return y4m;
}

// The number after a header tag (W, H).
inline int32_t Number(const std::string& header, char tag) {
  return std::stoi(header.substr(header.find(std::string(" ") + tag) + 2));
}

}  // namespace tovra::testing
