// A second host for the module, written from the host's interface description alone: its own
// records at the host's byte offsets, its own function table, script values, prefetcher and
// calling conventions, and the real host's call sequence. It shares no header with the module
// or with tovra's host, so a convention both of those got wrong the same way shows up here.
//
// It offers interface 20, enters, exits, frees and enters the module again, prepares each filter
// with the real host's three or four parameter calls, copies instances into uncleared storage,
// binds frames at start below 16, numbers every frame, serves a repeated request from its cache
// and restarts a request that does not follow the previous one at target..target+lag. Its frame
// buffers have padded rows off the 16-byte grid and hold old bytes, and it calls the module on a
// stack off the 16-byte grid.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace independent {

// A 32-bit RGB picture: 4 bytes per pixel (B, G, R, X), rows from the top.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Picture&) const = default;
};

struct Link {
  std::string filter;  // definition name, or its start before " v"
  std::string script;  // one script call, e.g. Config(3, 1 , 5); empty for none
};

struct Job {
  std::vector<Link> chain;
  int32_t width = 64;
  int32_t height = 48;
  int64_t frameCount = 20;
  uint32_t rateNumerator = 30000;
  uint32_t rateDenominator = 1001;
  std::vector<int64_t> requests;                // output frames of the chain, in asking order
  std::function<Picture(int64_t)> sourceFrame;  // source frame n
};

struct Outcome {
  std::vector<Picture> frames;  // one per request, until a failure
  std::string reported;         // the text of a report, when the module made one
  int32_t versionInForce = 0;
};

// Loads the module file and runs the job. Throws std::runtime_error when the module cannot be
// loaded, a filter is missing or refuses 32-bit RGB, or the module crashes.
Outcome Run(const std::string& modulePath, const Job& job);

}  // namespace independent
