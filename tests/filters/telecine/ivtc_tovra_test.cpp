// A clip 3:2-telecined by FFmpeg's telecine filter comes back through the tovra program (IVTC,
// then Remove Frames) as its own film frames, exactly: every starting phase, top field first
// with the defaults and bottom field first with Invert polarity, in every format IVTC takes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 48, kFilmFrames = 32;

using tovra::testing::ReadAll;
using IvtcRoundTrip = tovra::testing::ScratchDirectoryTest;

struct Format {
  const char* ffmpeg;
  const char* tovra;
  size_t frameBytes;
};

TEST_F(IvtcRoundTrip, IvtcAndRemoveFramesGiveBackTheFilmFrames) {
  if (!tovra::testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const size_t pixels = size_t{kWidth} * kHeight;
  const Format formats[] = {{"bgr0", "xrgb8888", pixels * 4},
                            {"yuyv422", "yuyv", pixels * 2},
                            {"uyvy422", "uyvy", pixels * 2},
                            {"yuv420p", "yuv420p", pixels * 3 / 2}};
  struct Field {
    const char* telecine;
    int invert;
  };
  const Field fields[] = {{"telecine=pattern=23", 0},
                          {"telecine=pattern=23:first_field=bottom", 1}};
  std::mt19937 random(2028);
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  for (const Format& format : formats) {
    std::string film(format.frameBytes * kFilmFrames, '\0');
    for (char& byte : film) byte = static_cast<char>(random());
    std::ofstream(File("film.raw"), std::ios::binary) << film;
    for (const Field& field : fields) {
      ASSERT_EQ(Shell("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(format.ffmpeg) +
                      " -s " + size + " -r 24000/1001 -i film.raw -vf " + field.telecine +
                      " -f rawvideo telecined.raw"),
                0);
      const std::string telecined = ReadAll(File("telecined.raw"));
      ASSERT_EQ(telecined.size(), format.frameBytes * kFilmFrames * 5 / 4);
      for (int cut = 0; cut < 5; ++cut) {
        SCOPED_TRACE(std::string(format.tovra) + ", " + field.telecine + ", " +
                     std::to_string(cut) + " frames cut");
        std::ofstream(File("cut.raw"), std::ios::binary)
            << telecined.substr(format.frameBytes * static_cast<size_t>(cut));
        ASSERT_EQ(Shell("'" TOVRA_PROGRAM_PATH "' run -q --raw " + size + ":" + format.tovra +
                        ":30000/1001 -i cut.raw -f \"IVTC v4\" -c 'Config(1, 15, 2, 4, 25, " +
                        std::to_string(field.invert) +
                        ", 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")' -f \"remove frames\" -c "
                        "'Config(4, 1, 5)' -o out.raw"),
                  0);
        const std::string out = ReadAll(File("out.raw"));
        const size_t outFrames = out.size() / format.frameBytes;
        ASSERT_GE(outFrames, size_t{20});
        auto filmIndex = [&](size_t n) {
          for (int f = 0; f < kFilmFrames; ++f)
            if (out.compare(format.frameBytes * n, format.frameBytes, film,
                            format.frameBytes * static_cast<size_t>(f), format.frameBytes) == 0)
              return f;
          return -1;
        };
        // From the second group on, the output is the film, frame after frame, starting with
        // the first film frame whose two fields the cut clip still holds. The first group is
        // classified without the frames before the clip, which its tests would look back at
        // (on 4:2:0 a repeated field is not exactly repeated in the analysis picture, and the
        // clip that starts with the second copy of a repeated field has no first one); the last
        // group is measured against the last frame fed again, which looks like a repeat.
        const int firstFilmFrame[5] = {0, 1, 2, 3, 3};  // by frames cut
        for (size_t n = 4; n + 4 < outFrames; ++n)
          EXPECT_EQ(filmIndex(n), firstFilmFrame[cut] + static_cast<int>(n)) << "output " << n;
      }
    }
  }
}

}  // namespace
