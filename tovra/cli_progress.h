// The progress line on a terminal (frames, speed, time left) and the one-line summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tovra {

class ProgressMeter {
 public:
  // `expected`: output frames expected, -1 when unknown. Shows nothing unless `enabled`.
  ProgressMeter(bool enabled, int64_t expected, FILE* out = stderr);
  // Redraws the line at most a few times a second.
  void Update(int64_t framesIn, int64_t framesOut);
  // Removes the line (before the summary or a message).
  void Clear();
  double seconds() const;

 private:
  bool enabled_;
  int64_t expected_;
  FILE* out_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  bool drawn_ = false;
};

// "1:05" or "1:02:03".
std::string ClockText(double seconds);

}  // namespace tovra
