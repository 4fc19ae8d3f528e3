// The built-in demonstration clips: deterministic synthetic pictures, 720x480 4:2:0 at
// 30000/1001, that need no file.
//
// demo:telecine  a moving picture made at 24000/1001 and 3:2-telecined, top field first. Every
//                group of five frames v = 5g..5g+4 shows film frames 4g..4g+3 as
//                  top fields:    A B B C D
//                  bottom fields: A B C D D
//                so frames 5g+2 and 5g+3 mix two film frames.
// demo:interlaced true interlaced motion: each field shows the scene at its own time (59.94
//                fields per second, top field first).
//
// Both show the same scene: a letterboxed picture (dark noisy bands of 60 rows at the top and the
// bottom, a burnt-in subtitle in the bottom band) with moving stripes, a bar and a ball.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/frame_buffer.h"
#include "tovra/io/video_stream.h"

namespace tovra {

inline constexpr int32_t kDemoWidth = 720;
inline constexpr int32_t kDemoHeight = 480;
inline constexpr int64_t kDemoFrames = 300;
inline constexpr int32_t kDemoBandRows = 60;

enum class DemoKind { Telecine, Interlaced };

// "demo:telecine" / "demo:interlaced"; nullopt for any other name.
std::optional<DemoKind> DemoKindFromName(const std::string& name);
bool IsDemoName(const std::string& name);  // any "demo:..." name, known or not

// Which film frame gives the top and the bottom field of telecined frame v.
struct FieldSources {
  int64_t top;
  int64_t bottom;
};
FieldSources TelecineFieldSources(int64_t frame);

class DemoSource : public VideoSource {
 public:
  DemoSource(DemoKind kind, int64_t frames, FrameSpacing spacing);
  std::optional<Frame> Next() override;

 private:
  // One progressive picture of the scene at `time` (1/120 s units), as a YUV420Planar frame.
  const Frame& Picture(int64_t time);

  DemoKind kind_;
  FrameSpacing spacing_;
  int64_t next_ = 0;
  struct Cached {
    int64_t time;
    Frame picture;
  };
  std::vector<Cached> cache_;  // the last few scene pictures (a telecined frame needs two)
};

// Renders the scene at `time` (in 1/120 s) into a YUV420Planar frame; exposed for tests.
void RenderDemoScene(int64_t time, Frame& picture);

}  // namespace tovra
