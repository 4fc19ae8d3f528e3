// Correct Frame Rate Blur and InterlaceMotion while the host seeks: both start their history
// again on a frame that does not follow, so every output equals a run from the frame jumped to.
#include <gtest/gtest.h>

#include "tests/support/seek_check.h"

namespace {

TEST(FrameRateSeeks, BlurAndInterlaceMotionGiveTheFramesOfARunFromTheFrameJumpedTo) {
  for (const char* filter : {"Correct Frame Rate Blur", "InterlaceMotion"}) {
    for (const int32_t host : {12, 14, 20}) {
      for (const int32_t format : {XRGB8888, YUYV, UYVY}) {
        seek_check::SeekCase c{.filter = filter, .host = host};
        c.stream.format = format;
        EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns(c))
            << filter << " host " << host << " format " << format;
      }
    }
  }
}

}  // namespace
