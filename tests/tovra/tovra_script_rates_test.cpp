// Saved settings files that change the frame rate, cut the source and clip a filter, run with
// tovra run --script, against the frames of the explicit command line that means the same.
#include <algorithm>

#include "tovra_program.h"

namespace {

using tovra::testing::LetterClip;
using tovra::testing::ProgramOutcome;
using tovra::testing::TovraProgramTest;

using ScriptRuns = TovraProgramTest;

TEST_F(ScriptRuns, FrameRateLinesGiveTheFramesOfTheExplicitChain) {
  Write("in.y4m", LetterClip("abcdefghij"));
  const std::string removeFrames = "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n";
  const struct {
    std::string lines;
    std::string kept, rate;  // the input of the explicit run
    std::string chain;
  } cases[] = {
      // The source shown at another rate.
      {"VirtualDub.video.SetFrameRate2(24,1,1);\n", "abcdefghij", "24:1", ""},
      {"VirtualDub.video.SetFrameRate(40000,1);\n", "abcdefghij", "25:1", ""},
      // Every third frame.
      {"VirtualDub.video.SetFrameRate2(0,0,3);\n", "adgj", "10:1", ""},
      // Decimation keeps every second frame of what the chain gives.
      {removeFrames + "VirtualDub.video.filters.instance[0].Config(0, 1 , 2);\n"
                      "VirtualDub.video.SetFrameRate2(0,0,2);\n",
       "abcdefghij", "30:1",
       "-f 'remove frames' -c 'Config(0, 1 , 2)' -f 'remove frames' -c 'Config(1, 1 , 2)'"},
      // A target rate the chain's rate is a whole multiple of; it takes the place of the
      // decimation.
      {"VirtualDub.video.SetFrameRate2(0,0,2);\nVirtualDub.video.SetTargetFrameRate(10,1);\n",
       "adgj", "10:1", ""},
      {"VirtualDub.video.SetFrameRate2(60,1,1);\nVirtualDub.video.SetTargetFrameRate(20,1);\n",
       "adgj", "20:1", ""},
      {"VirtualDub.video.SetTargetFrameRate(30,1);\n", "abcdefghij", "30:1", ""},
      // The selection is timed at the changed rate.
      {"VirtualDub.video.SetFrameRate2(10,1,1);\nVirtualDub.video.SetRange(200, 0);\n", "cdefghij",
       "10:1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Write("rate.vcf", c.lines);
    Write("cut.y4m", LetterClip(c.kept, 4, 2, c.rate));
    const ProgramOutcome script = Tovra("run -i in.y4m --script rate.vcf -o script.y4m");
    ASSERT_EQ(script.code, 0) << script.err;
    const ProgramOutcome line = Tovra("run -i cut.y4m " + c.chain + " -o explicit.y4m");
    ASSERT_EQ(line.code, 0) << line.err;
    EXPECT_TRUE(Read("script.y4m") == Read("explicit.y4m")) << Read("script.y4m").substr(0, 40);
  }

  // What cannot be done exactly stops the run before a frame is read, naming the line.
  const struct {
    std::string line;
    std::string message;
  } refused[] = {
      {"VirtualDub.video.SetTargetFrameRate(24000,1001);",
       "tovra: rate.vcf:2: tovra cannot bring 30 fps to 24000/1001 fps exactly"},
      {"VirtualDub.video.SetTargetFrameRate(60,1);",
       "tovra: rate.vcf:2: tovra cannot bring 30 fps to 60 fps exactly"},
      {"VirtualDub.video.SetFrameRate2(-1,0,1);", "tovra: rate.vcf:2: tovra cannot honour"},
      {"VirtualDub.subset.AddMaskedRange(2,3);", "tovra: rate.vcf:2: tovra cannot honour"},
      {"VirtualDub.video.SetFrameRate2(24,0,1);", "tovra: rate.vcf:2: cannot read this line"},
      {"VirtualDub.video.SetFrameRate2(0,0,0);", "tovra: rate.vcf:2: cannot read this line"},
      {"VirtualDub.video.SetTargetFrameRate(\"24\",1);",
       "tovra: rate.vcf:2: cannot read this line"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.line);
    Write("rate.vcf", "\n" + r.line + "\n");
    const ProgramOutcome run = Tovra("run -i in.y4m --script rate.vcf -o refused.y4m");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err.rfind(r.message, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("refused.y4m")));
  }
}

// A saved settings file with a subset of two stretches, a selection, a clipped filter and a
// disabled filter gives the frames of the explicit chain on the input cut by hand.
TEST_F(ScriptRuns, EverySavedCutTogetherGivesTheFramesOfTheCutInput) {
  Write("in.y4m", LetterClip("abcdefghij", 8, 4));
  Write("saved.vcf",
        "VirtualDub.audio.SetMode(0);\n"
        "VirtualDub.video.SetCompression(0x64697678,0,10000,0);\n"
        "VirtualDub.video.filters.BeginUpdate();\n"
        "VirtualDub.video.filters.Clear();\n"
        "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
        "VirtualDub.video.filters.instance[0].Config(2, 1 , 3);\n"
        "VirtualDub.video.filters.instance[0].SetClipping(2,0,2,2);\n"
        "VirtualDub.video.filters.Add(\"Wide Sreen v2.1.0\");\n"
        "VirtualDub.video.filters.instance[1].Config(1, 1);\n"
        "VirtualDub.video.filters.instance[1].SetEnabled(false);\n"
        "VirtualDub.video.filters.EndUpdate();\n"
        "VirtualDub.subset.Clear();\n"
        "VirtualDub.subset.AddRange(0,4);\n"
        "VirtualDub.subset.AddRange(5,5);\n"
        "VirtualDub.video.SetRangeFrames(1,8);\n"
        "VirtualDub.video.SetFrameRate2(0,0,1);\n");
  Write("cut.y4m", LetterClip("bcdfghi", 4, 2));
  const ProgramOutcome script = Tovra("run -i in.y4m --script saved.vcf -o script.y4m");
  ASSERT_EQ(script.code, 0) << script.err;
  const ProgramOutcome line =
      Tovra("run -i cut.y4m -f 'remove frames' -c 'Config(2, 1 , 3)' -o explicit.y4m");
  ASSERT_EQ(line.code, 0) << line.err;
  EXPECT_EQ(Read("script.y4m").substr(0, 20), "YUV4MPEG2 W4 H2 F20:");
  EXPECT_TRUE(Read("script.y4m") == Read("explicit.y4m"));
}

}  // namespace
