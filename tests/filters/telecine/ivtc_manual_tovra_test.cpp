// A clip 3:2-telecined by FFmpeg's telecine filter, described by a one-line sequence file, comes
// back through the tovra program (IVTC Manual, then Remove Frames) as its own film frames,
// exactly, in XRGB8888 and in 4:2:0.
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

constexpr int kWidth = 64, kHeight = 48, kFilmFrames = 16;

using tovra::testing::ReadAll;
using TelecineRoundTrip = tovra::testing::ScratchDirectoryTest;

struct Case {
  const char* what;
  const char* ffmpegFormat;  // FFmpeg's name of the raw layout
  const char* tovraFormat;   // tovra's
  size_t frameBytes;
  const char* telecine;    // FFmpeg's filter
  int framesCut;           // telecined frames cut from the start: moves the phase
  const char* sequence;    // the one-line sequence file
  int invert;              // the filter's Invert polarity
  int firstFilmFrame;      // the film frame the output starts with
  int filmFramesCompared;  // the whole groups of the cut clip
};

TEST_F(TelecineRoundTrip, IvtcManualAndRemoveFramesGiveBackTheFilmFrames) {
  if (!tovra::testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const size_t rgb = size_t{kWidth} * kHeight * 4, yuv = size_t{kWidth} * kHeight * 3 / 2;
  const Case cases[] = {
      {"top field first, phase 2", "bgr0", "xrgb8888", rgb, "telecine", 0, "0 99999 2", 0, 0, 16},
      {"top field first, phase 2", "yuv420p", "yuv420p", yuv, "telecine", 0, "0 99999 2", 0, 0, 16},
      {"bottom field first: code 7", "bgr0", "xrgb8888", rgb, "telecine=first_field=bottom", 0,
       "0 99999 7", 0, 0, 16},
      {"bottom field first: Invert polarity", "yuv420p", "yuv420p", yuv,
       "telecine=first_field=bottom", 0, "0 99999 2", 1, 0, 16},
      {"three frames cut: phase 4", "yuv420p", "yuv420p", yuv, "telecine", 3, "0 99999 4", 0, 3,
       12},
      {"three frames cut: phase 4", "bgr0", "xrgb8888", rgb, "telecine", 3, "0 99999 4", 0, 3, 12},
  };
  std::mt19937 random(2027);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.tovraFormat);
    std::string film(c.frameBytes * kFilmFrames, '\0');
    for (char& byte : film) byte = static_cast<char>(random());
    std::ofstream(File("film.raw"), std::ios::binary) << film;
    std::ofstream(File("sequence.txt"), std::ios::binary) << c.sequence << "\n";
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    ASSERT_EQ(
        Shell("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(c.ffmpegFormat) + " -s " +
              size + " -r 24000/1001 -i film.raw -vf " + c.telecine + " -f rawvideo telecined.raw"),
        0);
    std::string telecined = ReadAll(File("telecined.raw"));
    ASSERT_EQ(telecined.size(), c.frameBytes * kFilmFrames * 5 / 4);
    telecined.erase(0, c.frameBytes * static_cast<size_t>(c.framesCut));
    std::ofstream(File("cut.raw"), std::ios::binary) << telecined;

    ASSERT_EQ(
        Shell("'" TOVRA_PROGRAM_PATH "' run -q --raw " + size + ":" + c.tovraFormat +
              ":30000/1001 -i cut.raw -f \"ivtc manual\" -c 'Config(" + std::to_string(c.invert) +
              ", 1, \"sequence.txt\")' -f \"remove frames\" -c 'Config(3, 1 , 5)' -o "
              "out.raw"),
        0);
    const std::string out = ReadAll(File("out.raw"));
    ASSERT_GE(out.size(), c.frameBytes * static_cast<size_t>(c.filmFramesCompared));
    for (int n = 0; n < c.filmFramesCompared; ++n) {
      const size_t at = c.frameBytes * static_cast<size_t>(n);
      const size_t filmAt = c.frameBytes * static_cast<size_t>(c.firstFilmFrame + n);
      EXPECT_TRUE(out.compare(at, c.frameBytes, film, filmAt, c.frameBytes) == 0)
          << "output frame " << n;
    }
  }
}

}  // namespace
