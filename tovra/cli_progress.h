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

// The line after `seconds` of work: "frame 120/240 (50%), 150 in, 24.0 fps, 0:05 left".
// The total, the share and the time left only when `expected` is known (>= 0); the time left
// once a frame is done.
std::string ProgressText(int64_t framesIn, int64_t framesOut, int64_t expected, double seconds);

// The output frames to expect: the chain's own count, else the input's estimate scaled by the
// change of frame rate; -1 when neither is known.
int64_t ExpectedFrames(int64_t chainCount, int64_t inputEstimate, double rateRatio);

// "1:05" or "1:02:03".
std::string ClockText(double seconds);

}  // namespace tovra
