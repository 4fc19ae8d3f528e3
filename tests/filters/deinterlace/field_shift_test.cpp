// Field Shift loaded from the module file and run by the test host: every shift mode on every
// accepted format, host interface and row spacing against the rule table (rows counted from the
// bottom of the picture), the first frame's blend, file mode, Start's messages and the texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/seek_check.h"
#include "tests/support/temp_path.h"

namespace tovra {
namespace {

using testing::kModulePath;
using Rows = std::vector<std::vector<uint8_t>>;

struct FormatCase {
  int32_t host;
  int32_t format;
};
const FormatCase kFormats[] = {
    {11, XRGB8888},     {14, XRGB8888},     {14, Y8},           {12, UYVY},
    {14, YUYV},         {14, YUV444Planar}, {12, YUV422Planar}, {14, YUV420Planar},
    {14, YUV411Planar}, {14, YUV410Planar},
};

const FrameSpacing kSpacings[] = {
    {},
    {.padding = 3, .misalign = 7},
    {.padding = 5, .misalign = 2, .bottomUp = true},
};

// A plane's rows from the bottom of the picture up, the order the filter counts them in.
Rows BottomUp(const Frame& frame, int plane) {
  const PlaneSize size = frame.planeSize(plane);
  Rows rows;
  for (int32_t r = 0; r < size.rows; ++r) {
    const uint8_t* row = frame.Row(plane, size.rows - 1 - r);
    rows.emplace_back(row, row + size.rowBytes);
  }
  return rows;
}

// The first frame: rows 1..R-2 are (above + 2 middle + below + 2) >> 2, 32-bit RGB keeping the
// middle row's fourth byte.
Rows Blended(const Rows& in, bool rgb32) {
  Rows out = in;
  for (size_t r = 1; r + 1 < in.size(); ++r)
    for (size_t i = 0; i < in[r].size(); ++i)
      out[r][i] = rgb32 && i % 4 == 3
                      ? in[r][i]
                      : static_cast<uint8_t>((in[r - 1][i] + 2 * in[r][i] + in[r + 1][i] + 2) >> 2);
  return out;
}

// Later frames: the rule table, row 2k the bottom field and row 2k+1 the top field.
Rows Shifted(const Rows& cur, const Rows& prev, int mode) {
  Rows out = cur;
  for (size_t k = 0; 2 * k + 1 < cur.size(); ++k) {
    switch (mode) {
      case 1:
        out[2 * k + 1] = prev[2 * k + 1];
        break;
      case 2:
        out[2 * k] = prev[2 * k];
        break;
      case 3:
        out[2 * k + 1] = prev[2 * k];
        break;
      case 4:
        out[2 * k] = prev[2 * k + 1];
        break;
    }
  }
  return out;
}

struct Instance {
  explicit Instance(int32_t version, const std::string& script)
      : host({.interfaceVersion = version}),
        module(host, kModulePath),
        filter(host, *module.Find("Field Shift")) {
    filter.CallScript(script);
  }
  Host host;
  FilterModule module;
  HostedFilter filter;
};

std::string Script(int mode, int fileMode, const std::string& path) {
  return "Config(" + std::to_string(mode) + ", " + std::to_string(fileMode) + ", \"" + path + "\")";
}

std::vector<Frame> Inputs(const HostedFilter& filter, int count, uint32_t seed) {
  std::vector<Frame> frames;
  for (int n = 0; n < count; ++n) {
    frames.push_back(filter.MakeSourceFrame());
    frames.back().FillRandom(seed + static_cast<uint32_t>(n));
  }
  return frames;
}

TEST(FieldShift, EveryModeFormatHostAndSpacingFollowsTheRuleTable) {
  for (const FormatCase& f : kFormats) {
    for (const FrameSpacing& spacing : kSpacings) {
      for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(::testing::Message()
                     << "host " << f.host << " " << FormatName(f.format) << " mode " << mode
                     << " padding " << spacing.padding << " bottomUp " << spacing.bottomUp);
        Instance shift(f.host, Script(mode, 0, ""));
        const OutputDescription out =
            shift.filter.DescribeOutput({.format = f.format, .width = 22, .height = 16}, spacing);
        ASSERT_EQ(out.flags, AltFormats);
        // Twice: every Start blends its first frame again.
        for (int run = 0; run < 2; ++run) {
          shift.filter.Start();
          const std::vector<Frame> inputs = Inputs(shift.filter, 4, 10 * run + 1);
          const std::vector<Frame> outputs = RunSequence(shift.filter, inputs);
          for (size_t n = 0; n < inputs.size(); ++n)
            for (int p = 0; p < inputs[n].planeCount(); ++p) {
              const Rows expected =
                  n == 0 ? Blended(BottomUp(inputs[0], p), f.format == XRGB8888)
                         : Shifted(BottomUp(inputs[n], p), BottomUp(inputs[n - 1], p), mode);
              EXPECT_EQ(BottomUp(outputs[n], p), expected) << "frame " << n << " plane " << p;
              EXPECT_TRUE(outputs[n].GuardsIntact() && outputs[n].PaddingIntact());
            }
          shift.filter.End();
        }
      }
    }
  }
}

// Mode 3 on the picture itself: the previous frame's bottom row lands one display row higher.
TEST(FieldShift, BottomTopMovesThePreviousBottomRowUpOneRow) {
  for (int32_t version : {11, 14}) {
    Instance shift(version, Script(3, 0, ""));
    shift.filter.DescribeOutput({.format = XRGB8888, .width = 4, .height = 4});
    shift.filter.Start();
    std::vector<Frame> inputs;
    for (uint32_t n = 0; n < 2; ++n) {
      inputs.push_back(shift.filter.MakeSourceFrame());
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
          inputs.back().SetPixel32(x, y, 0x01000000u * (n + 1) + 0x10u * static_cast<uint32_t>(y));
    }
    const std::vector<Frame> outputs = RunSequence(shift.filter, inputs);
    // Display rows 0..3 of frame 1: prev row 1, cur row 1, prev row 3, cur row 3.
    const uint32_t expected[4] = {0x01000010u, 0x02000010u, 0x01000030u, 0x02000030u};
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(outputs[1].Pixel32(2, y), expected[y]) << version;
  }
}

// Each frame's mode from its range, also where adjacent ranges take fields of other parities
// (the field kept from one frame is the one the next frame's range takes).
TEST(FieldShift, FileModeShiftsOnlyInsideItsRanges) {
  struct RangeCase {
    const char* text;
    int modes[13];  // per frame; 0 outside every range
  };
  const RangeCase kCases[] = {
      {"5 10 2\n", {0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0}},
      {"1 2 1\n3 3 2\n4 5 3\n6 6 4\n7 7 1\n8 9 4\n11 12 2\n",
       {0, 1, 1, 2, 3, 3, 4, 1, 4, 4, 0, 2, 2}},
  };
  const std::string path = tovra::testing::UniqueTempPath("field_shift_ranges.txt");
  for (const RangeCase& c : kCases) {
    std::ofstream(path) << c.text;
    for (int32_t version : {11, 14}) {
      SCOPED_TRACE(::testing::Message() << "host " << version << " ranges " << c.text);
      Instance shift(version, Script(1, 1, path));
      EXPECT_EQ(shift.filter.SettingsLine(), " File mode : " + path);
      shift.filter.DescribeOutput(
          {.format = version < 12 ? XRGB8888 : YUV420Planar, .width = 16, .height = 8});
      shift.filter.Start();
      const std::vector<Frame> inputs = Inputs(shift.filter, 13, 3);
      const std::vector<Frame> outputs = RunSequence(shift.filter, inputs);
      for (size_t n = 0; n < inputs.size(); ++n) {
        if (c.modes[n] == 0) {
          EXPECT_TRUE(outputs[n].SamePicture(inputs[n])) << n;
          continue;
        }
        for (int p = 0; p < inputs[n].planeCount(); ++p)
          EXPECT_EQ(BottomUp(outputs[n], p),
                    Shifted(BottomUp(inputs[n], p), BottomUp(inputs[n - 1], p), c.modes[n]))
              << "frame " << n << " plane " << p;
      }
      shift.filter.End();
    }
  }
  std::filesystem::remove(path);
}

// Frames asked for out of order: every output equals that of a run started at the frame the
// host jumped to, in plain and in file mode (ranges looked up by the frame's own number).
TEST(FieldShift, SeeksGiveTheOutputOfARunFromTheFrameJumpedTo) {
  const std::string path = tovra::testing::UniqueTempPath("field_shift_seek.txt");
  std::ofstream(path) << "2 4 1\n5 8 3\n";
  const std::vector<int64_t> requests = {0, 1, 2, 6, 7, 8, 3, 4, 5, 0, 1, 7, 2};
  for (int32_t version : {12, 14}) {
    for (const std::string& script : {Script(4, 0, ""), Script(1, 1, path)}) {
      SCOPED_TRACE(::testing::Message() << "host " << version << " " << script);
      Instance shift(version, script);
      shift.filter.DescribeOutput({.format = YUV422Planar, .width = 12, .height = 8});
      shift.filter.Start();
      const std::vector<Frame> inputs = Inputs(shift.filter, 9, 40);
      std::vector<Frame> outputs;
      for (int64_t n : requests) {
        outputs.push_back(inputs[n]);
        shift.filter.Run(outputs.back(), outputs.back(), n);
      }
      shift.filter.End();
      for (size_t i = 0; i < requests.size(); ++i) {
        size_t start = i;  // the frame jumped to last
        while (start > 0 && requests[start - 1] + 1 == requests[start]) --start;
        shift.filter.Start();
        Frame expected = inputs[0];
        for (int64_t n = requests[start]; n <= requests[i]; ++n) {
          expected = inputs[n];
          shift.filter.Run(expected, expected, n);
        }
        shift.filter.End();
        EXPECT_TRUE(outputs[i].SamePicture(expected)) << "request " << i << ": " << requests[i];
      }
    }
  }
  std::filesystem::remove(path);
}

TEST(FieldShift, StartStopsWithTheMessagesWordForWord) {
  const std::string badMode = tovra::testing::UniqueTempPath("field_shift_mode0.txt");
  std::ofstream(badMode) << "0 10 0\n";
  struct Case {
    int32_t format, width, height;
    std::string script;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {YUV420Planar, 16, 6, Script(1, 0, ""), "Vertical size must be multiple of 4 for 4:2:0 !"},
      {YUV420Planar, 16, 8, Script(1, 0, ""), ""},
      {YUV410Planar, 16, 12, Script(1, 0, ""), "Vertical size must be multiple of 8 for 4:1:0 !"},
      {YUYV, 16, 9, Script(1, 0, ""), "Vertical size must be multiple of 2 !"},
      {XRGB8888, 4, 4, Script(1, 0, ""), ""},
      {XRGB8888, 3, 2, Script(1, 0, ""), ""},  // the width is not checked
      {Y8, 16, 8, Script(1, 1, ""), "No file selected !"},
      {Y8, 16, 8, Script(1, 1, badMode), "Incorrect mode number on line 1."},
  };
  for (const Case& c : cases) {
    Instance shift(14, c.script);
    ASSERT_TRUE(
        shift.filter.DescribeOutput({.format = c.format, .width = c.width, .height = c.height})
            .supported);
    try {
      shift.filter.Start();
      EXPECT_EQ(c.message, "") << "accepted";
      shift.filter.End();
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  std::filesystem::remove(badMode);
}

TEST(FieldShift, TextsDefinitionAndOutputDescription) {
  {  // one loaded module at a time: entry keeps module-wide state
    Instance shift(14, Script(1, 0, ""));
    const FilterDefinition& definition = shift.filter.definition();
    EXPECT_STREQ(definition.name, "Field Shift v2.3.0");
    EXPECT_STREQ(definition.description, "Shif Field from previous and current frame.");
    EXPECT_STREQ(definition.scriptObject->methods[0].signature, "0iis");
    HostedFilter fresh(shift.host, definition);
    EXPECT_EQ(fresh.ScriptLine(), "Config(1, 0, \"\")");
    EXPECT_EQ(fresh.SettingsLine(), " Mode : 1");
    fresh.CallScript("Config(259, 7, \"C:\\\\clips\\\\a.txt\")");
    EXPECT_EQ(fresh.ScriptLine(), "Config(3, 1, \"C:\\\\clips\\\\a.txt\")");
    EXPECT_EQ(fresh.SettingsLine(), " File mode : C:\\clips\\a.txt");
  }
  for (int32_t format : {int32_t{RGB565}, int32_t{RGB888}, int32_t{12}}) {
    Instance shift(14, Script(1, 0, ""));
    EXPECT_EQ(shift.filter.DescribeOutput({.format = format, .width = 16, .height = 8}).flags,
              NotSupported)
        << format;
  }
}

// While the host seeks, every output equals a run started at the frame jumped to.
TEST(FieldShiftSeeks, GiveTheFramesOfARunFromTheFrameJumpedTo) {
  const std::string ranges = tovra::testing::UniqueTempPath("field_shift_seek_ranges.txt");
  std::ofstream(ranges) << "0 2 1\n3 4 2\n5 6 3\n7 8 4\n9 12 1\n";
  for (const std::string& script :
       {"Config(1, 1, \"" + ranges + "\")", std::string("Config(1, 0, \"\")"),
        std::string("Config(2, 0, \"\")")})
    EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns({.filter = "Field Shift", .script = script}));
  std::filesystem::remove(ranges);
}

}  // namespace
}  // namespace tovra
