// Auto YUY2 through the tovra program on the interlaced demo: the 4:2:0 clip becomes a 4:2:2
// file, and the frames tovra writes are the filter's own conversion of the clip's frames, the
// same in the packed and the planar layout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "host/tovra_host.h"
#include "tests/host/loaded_module.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/y4m_frames.h"

namespace {

namespace fs = std::filesystem;

using tovra::testing::ReadAll;

// Runs the program in a scratch directory and compares the frames it writes with frames converted
// in the test itself. Tovra starts the program and hands back its exit code and messages, and
// StoredPixelFormat looks at how a file was stored. The test writes the demo clip unfiltered as
// Y4M, feeds those pictures to a filter loaded from the module, and keeps each result as one
// string of plane bytes. The program's filtered output, read back from Y4M, must then match these
// strings.
class AutoYuy2Program : public tovra::testing::ScratchDirectoryTest {
 protected:
  // Runs tovra in the test's directory; answers its exit code, its messages in `errors`.
  int Tovra(const std::string& arguments, std::string* errors) const {
    const tovra::testing::ProgramOutcome outcome =
        Capture("'" TOVRA_PROGRAM_PATH "' " + arguments + " < /dev/null", "/dev/null");
    *errors = outcome.err;
    return outcome.code;
  }
};

using tovra::testing::Number;
using tovra::testing::ReadY4m;
using tovra::testing::Y4m;

// The pixel format libavformat reads back from the file's video stream.
int StoredPixelFormat(const fs::path& path) {
  // -1 is the answer when the file cannot be opened or has no usable video stream, so it never
  // equals a real format.
  AVFormatContext* format = nullptr;
  int pixelFormat = -1;
  // A failed open leaves no context behind, so returning here leaks nothing.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return pixelFormat;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) pixelFormat = format->streams[stream]->codecpar->format;
  }
  // Reached on every path after a successful open, also when no stream was found.
  avformat_close_input(&format);
  return pixelFormat;
}

TEST_F(AutoYuy2Program, InterlacedDemoBecomesA422FileOfTheFiltersFrames) {
  std::string errors;
  // Config(0, 2, 4) asks for packed output, yet the file is expected to hold planar 4:2:2.
  ASSERT_EQ(Tovra("run -q -i demo:interlaced -f \"auto yuy2\" -c \"Config(0, 2, 4)\" -o out.mkv",
                  &errors),
            0)
      << errors;
  EXPECT_EQ(StoredPixelFormat(File("out.mkv")), AV_PIX_FMT_YUV422P);

  constexpr int kFrames = 6;
  const std::string frames = " --frames " + std::to_string(kFrames);
  ASSERT_EQ(Tovra("run -q -i demo:interlaced -o demo.y4m" + frames, &errors), 0) << errors;
  const std::string demoBytes = ReadAll(File("demo.y4m"));
  const std::string demoHeader = demoBytes.substr(0, demoBytes.find('\n'));
  const int32_t w = Number(demoHeader, 'W'), h = Number(demoHeader, 'H');
  // One 4:2:0 picture is the luma plus two chroma planes of half the height and half the width,
  // rounded up: 4 x 8 would take 32 + 2 * 2 * 4 = 48 bytes.
  const Y4m demo = ReadY4m(demoBytes, static_cast<size_t>(w * h + 2 * ((w + 1) / 2) * (h / 2)));
  ASSERT_EQ(demo.frames.size(), static_cast<size_t>(kFrames));

  // The filter's own planar output for each demo frame.
  tovra::Host host({.interfaceVersion = 14});
  tovra::FilterModule module(host, tovra::testing::kModulePath);
  tovra::HostedFilter filter(host, *module.Find("Auto YUY2"));
  // Mode 2 and threshold 4 must match the program runs below; only the output layout differs.
  filter.CallScript("Config(2, 2, 4)");
  filter.DescribeOutput({.format = YUV420Planar, .width = w, .height = h});
  filter.Start();
  std::vector<std::string> expected;
  for (const std::string& picture : demo.frames) {
    tovra::Frame source = filter.MakeSourceFrame();
    // Counts on through all three planes, because the picture holds them back to back. The copy
    // goes row by row, since the frame's rows need not be adjacent in memory.
    size_t at = 0;
    for (int p = 0; p < 3; ++p)
      for (int32_t y = 0; y < source.planeSize(p).rows; ++y) {
        const auto bytes = static_cast<size_t>(source.planeSize(p).rowBytes);
        picture.copy(reinterpret_cast<char*>(source.Row(p, y)), bytes, at);
        at += bytes;
      }
    tovra::Frame out = filter.MakeDestinationFrame();
    filter.Run(source, out);
    // Collects only the picture bytes of each row, leaving out any padding, to get the layout of a
    // Y4M picture.
    std::string bytes;
    for (int p = 0; p < 3; ++p)
      for (int32_t y = 0; y < out.planeSize(p).rows; ++y)
        bytes.append(reinterpret_cast<const char*>(out.Row(p, y)),
                     static_cast<size_t>(out.planeSize(p).rowBytes));
    expected.push_back(bytes);
  }
  filter.End();

  // All three layouts are held against the same planar pictures, so packing and unpacking must not
  // change a sample.
  for (const char* output : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("output format ") + output);
    ASSERT_EQ(Tovra(std::string("run -q -i demo:interlaced -f \"auto yuy2\" -c \"Config(") +
                        output + ", 2, 4)\" -o out.y4m" + frames,
                    &errors),
              0)
        << errors;
    // The length of one expected picture tells the reader where each frame ends.
    const Y4m converted = ReadY4m(ReadAll(File("out.y4m")), expected.front().size());
    EXPECT_NE(converted.header.find(" C422"), std::string::npos) << converted.header;
    // Comparing the vectors also checks the number of frames. EXPECT_TRUE keeps a failure from
    // printing whole pictures.
    EXPECT_TRUE(converted.frames == expected);
  }
}

}  // namespace
