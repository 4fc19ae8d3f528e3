// The demo's film comes back exactly: IVTC and Remove Frames rebuild the pictures the demo clip
// was telecined from, and `tovra demo` shows them as the film converted to RGB, without the
// chroma of a mixed frame's other picture.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tovra/io/demo_clips.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

constexpr int kSourceFrames = 60, kFilmFrames = 48;
// The last group is measured against the last frame fed again; it is left out.
constexpr int kCompared = kFilmFrames - 4;
constexpr size_t kFilmBytes = size_t{kDemoWidth} * kDemoHeight * 3 / 2;
constexpr size_t kRgbBytes = size_t{kDemoWidth} * kDemoHeight * 4;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether the B, G, R bytes of two 32-bit pictures agree (the encoded file keeps no fourth byte).
bool SameColours(const std::string& a, const std::string& b, size_t at, size_t bytes) {
  for (size_t i = at; i < at + bytes; ++i)
    if (i % 4 != 3 && a[i] != b[i]) return false;
  return true;
}

// Film frame k (the scene at 5 k ticks) as raw 4:2:0 planes.
std::string FilmFrame(int k) {
  Frame picture(YUV420Planar, kDemoWidth, kDemoHeight);
  RenderDemoScene(5 * int64_t{k}, picture);
  std::string bytes;
  for (int plane = 0; plane < 3; ++plane) {
    const PlaneSize size = picture.planeSize(plane);
    for (int32_t y = 0; y < size.rows; ++y)
      bytes.append(reinterpret_cast<const char*>(picture.Row(plane, y)),
                   static_cast<size_t>(size.rowBytes));
  }
  return bytes;
}

class DemoFilm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovra-demo-film-XXXXXX").string();
    directory_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(directory_); }
  int Shell(const std::string& command) const {
    const int status = std::system(("cd '" + directory_.string() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path File(const std::string& name) const { return directory_ / name; }

  fs::path directory_;
};

const std::string kTovra = "'" TOVRA_PROGRAM_PATH "'";

TEST_F(DemoFilm, IvtcAndRemoveFramesGiveBackTheFilmPictures) {
  ASSERT_EQ(Shell(kTovra + " run -q -i demo:telecine --frames " + std::to_string(kSourceFrames) +
                  " -f 'IVTC v4' -c 'Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")'"
                  " -f 'remove frames' -c 'Config(4, 1, 5)' -o film.raw"),
            0);
  const std::string film = ReadAll(File("film.raw"));
  ASSERT_EQ(film.size(), kFilmBytes * kFilmFrames);
  for (int k = 0; k < kCompared; ++k)
    EXPECT_TRUE(film.compare(kFilmBytes * k, kFilmBytes, FilmFrame(k)) == 0) << "film frame " << k;
}

// The demo's frames equal the film pictures put through the same RGB conversion and Wide
// Screen: the woven frames included, whose fields come from two telecined frames.
TEST_F(DemoFilm, TheDemoShowsTheFilmConvertedToRgb) {
  if (Shell("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  {
    std::ofstream pictures(File("pictures.raw"), std::ios::binary);
    for (int k = 0; k < kFilmFrames; ++k) pictures << FilmFrame(k);
  }
  ASSERT_EQ(Shell(kTovra + " demo -q --frames " + std::to_string(kSourceFrames)), 0);
  ASSERT_EQ(Shell("ffmpeg -v error -y -i demo.mkv -f rawvideo -pix_fmt bgr0 demo.raw"), 0);
  ASSERT_EQ(
      Shell(kTovra + " run -q --raw 720x480:yuv420p:24000/1001 -i pictures.raw"
                     " --format xrgb8888 -f 'Wide Sreen' -c 'Config(60, 60)' -o expected.raw"),
      0);
  const std::string demo = ReadAll(File("demo.raw"));
  const std::string expected = ReadAll(File("expected.raw"));
  ASSERT_EQ(demo.size(), kRgbBytes * kFilmFrames);
  ASSERT_EQ(expected.size(), demo.size());
  for (int k = 0; k < kCompared; ++k)
    EXPECT_TRUE(SameColours(demo, expected, kRgbBytes * k, kRgbBytes)) << "output frame " << k;
}

}  // namespace
}  // namespace tovra
