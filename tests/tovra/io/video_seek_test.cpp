// Frames reached by seeking equal the frames of a decode from the start: an MPEG-2 transport
// stream with B-frames (seek to a key frame, decode forward) and DV (every frame a key frame);
// a file whose timestamps leave a gap is not cut.
#include "tovra/io/video_seek.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/scratch_directory.h"
#include "tovra/io/frame_hash.h"
#include "tovra/io/video_input.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// Compares hashes of frames reached by opening a file part-way with those of a decode from its
// start, and checks the index such a cut relies on. The clips are made once with ffmpeg and shared
// through static members; the tests that use them are skipped unless all three could be made.
// IndexFrames gives the first timestamp, which Hashes passes to OpenInput along with the frame to
// start at. The last test covers the conversion between timestamps and frame numbers without
// files.
class SeekFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = std::make_unique<::tovra::testing::ScratchDirectory>();
    const std::string source = "-f lavfi -i testsrc2=size=176x144:rate=25 -t 4 -pix_fmt yuv420p ";
    // The transport stream gets a key frame at least every 12 frames. For the gap, frame 10 is
    // dropped and passthrough keeps the other timestamps as they were; a constant output rate
    // would fill the hole again.
    haveFfmpeg_ =
        Make(source + "-c:v mpeg2video -g 12 -bf 2 -f mpegts " + File("clip.ts")) &&
        Make("-f lavfi -i testsrc2=size=720x576:rate=25 -t 1 -pix_fmt yuv420p -c:v dvvideo " +
             File("clip.dv")) &&
        Make(source + "-vf \"select=not(eq(n\\,10))\" -fps_mode passthrough -c:v ffv1 " +
             File("gap.mkv"));
  }
  static void TearDownTestSuite() { directory_.reset(); }
  static bool Make(const std::string& arguments) {
    return std::system(("ffmpeg -v error -y " + arguments).c_str()) == 0;
  }
  static std::string File(const std::string& name) { return directory_->File(name).string(); }

  // Hashes of the frames from `first` on, at most `count`.
  static std::vector<uint64_t> Hashes(const std::string& path, int64_t first, int64_t count,
                                      int64_t firstTimestamp) {
    InputOptions options;
    options.name = path;
    options.firstFrame = first;
    options.firstTimestamp = firstTimestamp;
    // The limit is counted from the start of the file, not from the first frame wanted: 8 frames
    // from 11 on need a limit of 19.
    options.frameLimit = first + count;
    std::unique_ptr<VideoSource> source = OpenInput(options);
    std::vector<uint64_t> hashes;
    while (std::optional<Frame> frame = source->Next()) hashes.push_back(FrameHash(*frame));
    return hashes;
  }

  static inline std::unique_ptr<::tovra::testing::ScratchDirectory> directory_;
  static inline bool haveFfmpeg_ = false;
};

TEST_F(SeekFiles, SeekedFramesEqualTheFramesOfADecodeFromTheStart) {
  if (!haveFfmpeg_) GTEST_SKIP() << "ffmpeg is not available";
  struct Case {
    const char* name;
    int64_t frames;
    bool intraOnly;
  };
  for (const Case& c : {Case{"clip.ts", 100, false}, Case{"clip.dv", 25, true}}) {
    SCOPED_TRACE(c.name);
    const FrameIndex index = IndexFrames(File(c.name));
    ASSERT_TRUE(index.exact) << index.why;
    EXPECT_EQ(index.frameCount, c.frames);
    EXPECT_EQ(index.intraOnly, c.intraOnly);
    const std::vector<uint64_t> all = Hashes(File(c.name), 0, c.frames, index.firstTimestamp);
    ASSERT_EQ(static_cast<int64_t>(all.size()), c.frames);
    // These starts lie just after the beginning, on both sides of frame 12, where a key frame is
    // due, and on the last frame. From frame 99 of 100 only one hash comes back, hence the clamped
    // end below.
    for (const int64_t first : {int64_t{1}, int64_t{11}, int64_t{12}, int64_t{13}, c.frames - 1}) {
      SCOPED_TRACE(first);
      const std::vector<uint64_t> seeked = Hashes(File(c.name), first, 8, index.firstTimestamp);
      const auto end = std::min<int64_t>(c.frames, first + 8);
      EXPECT_EQ(seeked, std::vector<uint64_t>(all.begin() + first, all.begin() + end));
    }
  }
}

TEST_F(SeekFiles, AFileWithAGapInItsTimestampsIsNotCut) {
  if (!haveFfmpeg_) GTEST_SKIP() << "ffmpeg is not available";
  const FrameIndex index = IndexFrames(File("gap.mkv"));
  EXPECT_FALSE(index.exact);
  EXPECT_NE(index.why.find("gaps"), std::string::npos) << index.why;
  EXPECT_EQ(index.frameCount, 99);
}

TEST(FrameNumbers, TimestampsToNumbersAndBack) {
  const Rational ts{1, 90000}, ntsc{30000, 1001}, ms{1, 1000};
  // One frame lasts 90000 * 1001 / 30000 = 3003 ticks, and counting starts at the first timestamp,
  // not at zero.
  EXPECT_EQ(FrameNumberOf(126000 + 3003 * 7, 126000, ts, ntsc), 7);
  EXPECT_EQ(TimestampOf(7, 126000, ts, ntsc), 126000 + 3003 * 7);
  // Milliseconds round to the nearest frame both ways.
  for (int64_t frame : {0, 1, 2, 29, 1000, 100000}) {
    SCOPED_TRACE(frame);
    // Frame 1 lies at 33.37 ms and is stored as 33, which is 0.989 frames; rounding down would
    // turn it into frame 0.
    EXPECT_EQ(FrameNumberOf(TimestampOf(frame, 0, ms, ntsc), 0, ms, ntsc), frame);
  }
}

}  // namespace
}  // namespace tovra
