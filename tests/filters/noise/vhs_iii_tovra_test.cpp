// VHS III through the tovra program on the demo clip with every stage on: the frames tovra
// writes are the filter's own outputs, two calls late, for the clip's frames (the interlaced
// demo).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/tovra_host.h"
#include "tests/host/loaded_module.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/y4m_frames.h"

namespace {

namespace fs = std::filesystem;

using tovra::testing::ReadAll;

class VhsIIIProgram : public tovra::testing::ScratchDirectoryTest {
 protected:
  // Runs tovra in the test's directory; answers its exit code, its messages in `errors`.
  int Tovra(const std::string& arguments, std::string* errors) const {
    // The single quotes keep a program path with spaces as one shell word, and the empty standard
    // input means the program can't wait for typed input.
    const tovra::testing::ProgramOutcome outcome =
        Capture("'" TOVRA_PROGRAM_PATH "' " + arguments + " < /dev/null", "/dev/null");
    *errors = outcome.err;
    return outcome.code;
  }
};

using tovra::testing::Number;
using tovra::testing::ReadY4m;
using tovra::testing::Y4m;

// The same text configures the in-process filter and goes on the command line inside double
// quotes, so it must not contain a double quote itself.
constexpr const char* kAllStages =
    "Config(1, 1, 1, 0, 0, 1, 1, 0, 1, 327688, 917524, 6553625, 13107280, 16910340, 84084481)";

TEST_F(VhsIIIProgram, DemoFramesComeOutAsTheFilterMakesThemTwoCallsLate) {
  constexpr int kFrames = 8;
  const std::string frames = " --frames " + std::to_string(kFrames);
  std::string errors;
  // This run has no filter, so demo.y4m holds the clip's untouched frames, which later feed the
  // in-process run.
  ASSERT_EQ(Tovra("run -q -i demo:interlaced -o demo.y4m" + frames, &errors), 0) << errors;
  const std::string demoBytes = ReadAll(File("demo.y4m"));
  const std::string demoHeader = demoBytes.substr(0, demoBytes.find('\n'));
  const int32_t w = Number(demoHeader, 'W'), h = Number(demoHeader, 'H');
  // One full-size plane plus two planes halved each way, odd sizes rounded up: 5 x 3 gives 15 + 2
  // * 3 * 2 = 27 bytes.
  const size_t frameBytes = static_cast<size_t>(w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2));
  const Y4m demo = ReadY4m(demoBytes, frameBytes);
  ASSERT_EQ(demo.frames.size(), static_cast<size_t>(kFrames));

  // The filter's own output of each call, run in place on the demo's frames.
  tovra::Host host({.interfaceVersion = 14});
  tovra::FilterModule module(host, tovra::testing::kModulePath);
  tovra::HostedFilter filter(host, *module.Find("VHS III"));
  filter.CallScript(kAllStages);
  filter.DescribeOutput({.format = YUV420Planar, .width = w, .height = h});
  filter.Start();
  std::vector<std::string> outputs;
  for (const std::string& picture : demo.frames) {
    tovra::Frame frame = filter.MakeSourceFrame();
    // Offset into the picture, whose planes and rows lie end to end; it carries on across planes,
    // while Row finds each row's place in the frame.
    size_t at = 0;
    for (int p = 0; p < 3; ++p)
      for (int32_t y = 0; y < frame.planeSize(p).rows; ++y) {
        const auto bytes = static_cast<size_t>(frame.planeSize(p).rowBytes);
        picture.copy(reinterpret_cast<char*>(frame.Row(p, y)), bytes, at);
        at += bytes;
      }
    // Source and destination are the same frame, so the rows gathered below are what this call
    // left there.
    filter.Run(frame, frame);
    std::string bytes;
    for (int p = 0; p < 3; ++p)
      for (int32_t y = 0; y < frame.planeSize(p).rows; ++y)
        bytes.append(reinterpret_cast<const char*>(frame.Row(p, y)),
                     static_cast<size_t>(frame.planeSize(p).rowBytes));
    outputs.push_back(bytes);
  }
  filter.End();

  ASSERT_EQ(Tovra(std::string("run -q -i demo:interlaced -f \"vhs iii\" -c \"") + kAllStages +
                      "\" -o out.y4m" + frames,
                  &errors),
            0)
      << errors;
  const Y4m filtered = ReadY4m(ReadAll(File("out.y4m")), frameBytes);
  // Guards the indexing below: with 8 frames, k runs from 0 to 5, so six output frames must exist.
  ASSERT_GE(filtered.frames.size(), static_cast<size_t>(kFrames - 2));
  // Output frame k is compared with call k + 2, so frame 0 pairs with call 2 and frame 5 with call
  // 7; calls 0 and 1 are not compared.
  for (int k = 0; k + 2 < kFrames; ++k)
    EXPECT_TRUE(filtered.frames[k] == outputs[k + 2]) << "output frame " << k;
  // Call 2 answers for frame 0; if the two were equal, the comparison above could pass with a
  // filter that does nothing.
  EXPECT_FALSE(outputs[2] == demo.frames[0]) << "the stages change the picture";
}

}  // namespace
