// IVTC Manual loaded from the module file and run by the test host: the woven fields of every
// output on every accepted format, the legacy bitmap and host-chosen pitches, the lag, the
// messages of Start, and the settings texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"
#include "tests/support/temp_path.h"

namespace tovra {
namespace {

using testing::kModulePath;

constexpr int kLag = 6;

// A sequence file of the test's own, removed when it is done.
class SequenceFile {
 public:
  explicit SequenceFile(const std::string& text)
      : path_(testing::UniqueTempPath("ivtc_manual.txt")) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~SequenceFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string Script(int invert, int mode, const std::string& path) {
  return "Config(" + std::to_string(invert) + ", " + std::to_string(mode) + ", \"" + path + "\")";
}

struct FormatCase {
  int32_t host;
  int32_t format;
};
const FormatCase kFormats[] = {
    {11, XRGB8888},     {14, XRGB8888},     {14, Y8},           {12, UYVY},
    {14, YUYV},         {14, YUV444Planar}, {12, YUV422Planar}, {14, YUV420Planar},
    {14, YUV411Planar}, {14, YUV410Planar},
};
const FrameSpacing kSpacings[] = {{}, {.padding = 5, .misalign = 3, .bottomUp = true}};

// Source frame numbers of the two fields of one output picture.
struct Weave {
  int top;
  int bottom;
};

// Every row of every plane comes from the frame its field names: rows at even distance from
// the bottom row form the bottom field.
::testing::AssertionResult Woven(const Frame& output, const std::vector<Frame>& sources,
                                 Weave weave) {
  for (int p = 0; p < output.planeCount(); ++p) {
    const PlaneSize size = output.planeSize(p);
    for (int32_t y = 0; y < size.rows; ++y) {
      const bool bottomField = (size.rows - 1 - y) % 2 == 0;
      const Frame& source = sources.at(bottomField ? weave.bottom : weave.top);
      if (!std::equal(output.Row(p, y), output.Row(p, y) + size.rowBytes, source.Row(p, y)))
        return ::testing::AssertionFailure()
               << "plane " << p << " row " << y << " is not from frame "
               << (bottomField ? weave.bottom : weave.top);
    }
  }
  if (!output.GuardsIntact() || !output.PaddingIntact())
    return ::testing::AssertionFailure() << "wrote outside the picture";
  return ::testing::AssertionSuccess();
}

struct WeaveCase {
  const char* label;
  const char* file;
  int invert;
  int mode;
  Weave group[5];  // relative to the group's first frame
};
const WeaveCase kWeaves[] = {
    {"progressive", "0 1000 2", 0, 1, {{0, 0}, {1, 1}, {3, 2}, {3, 2}, {4, 4}}},
    {"stable telecine", "0 1000 2", 0, 2, {{0, 0}, {1, 1}, {1, 2}, {3, 4}, {4, 4}}},
    {"any other mode is stable telecine",
     "0 1000 2",
     0,
     77,
     {{0, 0}, {1, 1}, {1, 2}, {3, 4}, {4, 4}}},
    {"code 7", "0 1000 7", 0, 1, {{0, 0}, {1, 1}, {2, 3}, {2, 3}, {4, 4}}},
    {"code 7 and Invert polarity", "0 1000 7", 1, 1, {{0, 0}, {1, 1}, {3, 2}, {3, 2}, {4, 4}}},
    {"phase 4, stable telecine", "0 1000 4", 0, 2, {{1, 1}, {2, 2}, {2, 3}, {3, 4}, {5, 4}}},
};

TEST(IvtcManualHost, WeavesTheFieldsTheFileNamesOnEveryFormatAndPitch) {
  constexpr int kFrames = 15;
  for (const WeaveCase& w : kWeaves) {
    const SequenceFile file(w.file);
    for (const FormatCase& f : kFormats) {
      for (const FrameSpacing& spacing : kSpacings) {
        SCOPED_TRACE(::testing::Message()
                     << w.label << ", host " << f.host << " " << FormatName(f.format)
                     << " bottomUp " << spacing.bottomUp);
        Host host({.interfaceVersion = f.host});
        FilterModule module(host, kModulePath);
        HostedFilter filter(host, *module.Find("IVTC Manual"));
        filter.CallScript(Script(w.invert, w.mode, file.path()));
        // Odd width: planar rows are not whole dwords.
        const OutputDescription out =
            filter.DescribeOutput({.format = f.format, .width = 21, .height = 16}, spacing);
        ASSERT_TRUE(out.supported);
        EXPECT_EQ(out.flags, 0x60004);
        filter.Start();
        std::vector<Frame> sources;
        for (int n = 0; n < kFrames; ++n) {
          sources.push_back(filter.MakeSourceFrame());
          sources.back().FillRandom(static_cast<uint32_t>(100 + n));
        }
        const std::vector<Frame> outputs = RunSequence(filter, sources);
        ASSERT_EQ(outputs.size(), sources.size());
        // The last group would need the frame after the clip.
        for (int n = 0; n < kFrames - 5; ++n) {
          const Weave weave = w.group[n % 5];
          const int g = n - n % 5;
          EXPECT_TRUE(Woven(outputs[n], sources, {g + weave.top, g + weave.bottom})) << n;
        }
        filter.End();
      }
    }
  }
}

// Frames 0 to 5 give no picture; the call with frame 6 writes frame 0's.
TEST(IvtcManualHost, TheFirstSixCallsLeaveTheDestinationAlone) {
  const SequenceFile file("0 99 2\n");
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("IVTC Manual"));
  filter.CallScript(Script(0, 1, file.path()));
  filter.DescribeOutput({.format = YUV420Planar, .width = 8, .height = 8});
  filter.Start();
  std::vector<Frame> sources;
  for (int n = 0; n < 7; ++n) {
    sources.push_back(filter.MakeSourceFrame());
    sources.back().FillRandom(static_cast<uint32_t>(n + 1));
  }
  // In place: the frame handed over is the destination.
  for (int n = 0; n < 6; ++n) {
    Frame frame = sources[n];
    filter.Run(frame, frame);
    EXPECT_TRUE(frame.SamePicture(sources[n])) << n;
  }
  Frame frame = sources[6];
  filter.Run(frame, frame);
  EXPECT_TRUE(frame.SamePicture(sources[0]));
}

// The pictures written from the call with frame `first` + 6 on, feeding `count` frames numbered
// from `first` to a started filter.
std::vector<Frame> OutputsFrom(HostedFilter& filter, const std::vector<Frame>& pictures, int first,
                               int count) {
  std::vector<Frame> outputs;
  for (int n = first; n < first + count; ++n) {
    Frame frame = pictures.at(n);
    filter.Run(frame, frame, n);
    if (n - first >= kLag) outputs.push_back(frame);
  }
  return outputs;
}

// Requests out of order: after each jump the outputs are those of a run begun at the frame
// jumped to, and the file is matched against the frames' own numbers.
TEST(IvtcManualHost, AJumpStartsTheHistoryAgainAtTheFrameJumpedTo) {
  const SequenceFile file("0 9 2\n10 24 4\n25 99 7\n");
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  auto started = [&](int mode) {
    HostedFilter filter(host, *module.Find("IVTC Manual"));
    filter.CallScript(Script(0, mode, file.path()));
    filter.DescribeOutput({.format = YUV420Planar, .width = 16, .height = 8, .frameCount = 60});
    filter.Start();
    return filter;
  };
  std::vector<Frame> pictures;
  {
    HostedFilter filter = started(1);
    for (int n = 0; n < 60; ++n) {
      pictures.push_back(filter.MakeSourceFrame());
      pictures.back().FillRandom(static_cast<uint32_t>(500 + n));
    }
  }
  for (int mode : {1, 2}) {
    HostedFilter jumping = started(mode);
    OutputsFrom(jumping, pictures, 0, 13);
    for (int target : {20, 0, 13, 25}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", jump to " << target);
      const std::vector<Frame> afterJump = OutputsFrom(jumping, pictures, target, 22);
      HostedFilter fresh = started(mode);
      const std::vector<Frame> sequential = OutputsFrom(fresh, pictures, target, 22);
      ASSERT_EQ(afterJump.size(), sequential.size());
      for (size_t i = 0; i < afterJump.size(); ++i)
        EXPECT_TRUE(afterJump[i].SamePicture(sequential[i])) << "output " << i;
    }
  }
  // A run begun at frame 10 reads the range that starts there: phase 4, position 0 dropped.
  HostedFilter fromTen = started(1);
  const std::vector<Frame> outputs = OutputsFrom(fromTen, pictures, 10, 16);
  EXPECT_TRUE(Woven(outputs[0], pictures, {11, 11}));
  EXPECT_TRUE(Woven(outputs[3], pictures, {13, 13}));
  EXPECT_TRUE(Woven(outputs[4], pictures, {15, 14}));
}

TEST(IvtcManualHost, StartRefusesWithItsMessages) {
  const SequenceFile good("0 99 2\n");
  const SequenceFile badCode("0 9 2\n10 19 3\n20 29 10\n");
  const std::string missing = testing::UniqueTempPath("no_such_sequence.txt");
  struct Case {
    int32_t format;
    int32_t height;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {YUV420Planar, 482, good.path(), "Vertical size must be multiple of 4 for 4:2:0 !"},
      {YUV410Planar, 484, good.path(), "Vertical size must be multiple of 8 for 4:1:0 !"},
      {XRGB8888, 481, good.path(), "Vertical size must be multiple of 2 !"},
      {YUV422Planar, 15, good.path(), "Vertical size must be multiple of 2 !"},
      {XRGB8888, 16, "", "No file selected !"},
      {XRGB8888, 16, missing, "Unable to open file : " + missing},
      {Y8, 16, badCode.path(), "Wrong ITVC seq. in file on line 3."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Host host({.interfaceVersion = 14});
    FilterModule module(host, kModulePath);
    HostedFilter filter(host, *module.Find("IVTC Manual"));
    filter.CallScript(Script(0, 1, c.path));
    filter.DescribeOutput({.format = c.format, .width = 16, .height = c.height});
    try {
      filter.Start();
      ADD_FAILURE() << "Start accepted";
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(IvtcManualHost, RefusesTheFormatsItDoesNotWeave) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("IVTC Manual"));
  for (int32_t format : {XRGB1555, RGB565, RGB888})
    EXPECT_FALSE(filter.DescribeOutput({.format = format, .width = 8, .height = 8}).supported)
        << FormatName(format);
  const OutputDescription out =
      filter.DescribeOutput({.format = UYVY, .width = 8, .height = 8, .offset = 1234});
  EXPECT_EQ(out.flags, 0x60004);
  EXPECT_EQ(out.stream.offset, 1234u);
}

TEST(IvtcManualHost, SettingsAndScriptLines) {
  struct Case {
    std::string script;
    std::string settings;
    std::string scriptLine;
  };
  const Case cases[] = {
      {"Config(0, 1, \"\")", " Inverse polarity : Off Progressive File : ", "Config(0, 1, \"\")"},
      {"Config(5, 2, \"C:\\\\clips\\\\seq.txt\")",
       " Inverse polarity : On Telecine File : C:\\clips\\seq.txt",
       "Config(1, 2, \"C:\\\\clips\\\\seq.txt\")"},
      // The mode keeps its low 8 bits: 257 is Progressive.
      {"Config(0, 257, \"a\")", " Inverse polarity : Off Progressive File : a",
       "Config(0, 1, \"a\")"},
      {"Config(0, 9, \"a\")", " Inverse polarity : Off Telecine File : a", "Config(0, 9, \"a\")"},
  };
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HostedFilter filter(host, *module.Find("IVTC Manual"));
    filter.CallScript(c.script);
    EXPECT_EQ(filter.SettingsLine(), c.settings);
    EXPECT_EQ(filter.ScriptLine(), c.scriptLine);
  }
  HostedFilter defaults(host, *module.Find("IVTC Manual"));
  EXPECT_EQ(defaults.ScriptLine(), "Config(0, 1, \"\")");
}

// While the host seeks, every output equals a run started at the frame jumped to.
TEST(IvtcManualSeeks, GiveTheFramesOfARunFromTheFrameJumpedTo) {
  const std::string sequence = tovra::testing::UniqueTempPath("ivtc_manual_seek_sequence.txt");
  std::ofstream(sequence) << "0 99999 2\n";
  for (const char* polarity : {"0", "1"}) {
    const std::string script = std::string("Config(") + polarity + ", 1, \"" + sequence + "\")";
    EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns({.filter = "IVTC Manual", .script = script}));
  }
  std::remove(sequence.c_str());
}

}  // namespace
}  // namespace tovra
