// Deinterlace loaded from the module file and run by the test host: every accepted format, the
// legacy bottom-up bitmap, host-chosen pitches, processor flags, lag and the file mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/filters/deinterlace/deinterlace_model.h"
#include "tests/host/loaded_module.h"
#include "tests/support/temp_path.h"

namespace tovra {
namespace {

using deinterlace_model::kCpus;
using deinterlace_model::Rows;
using deinterlace_model::Rules;
using testing::kModulePath;

// Row layouts the host may pick: tight, padded, padded off alignment, and the last one with the
// rows stored bottom-up. The Yadif test picks entries 0 and 3 by index, so new entries belong at
// the end.
const FrameSpacing kSpacings[] = {
    {},
    {.padding = 16},
    {.padding = 3, .misalign = 7},
    {.padding = 5, .misalign = 2, .bottomUp = true},
};

// Pairs a host interface version with a pixel format. Versions below 12 stand for the legacy
// bottom-up bitmap.
struct FormatCase {
  int32_t host;
  int32_t format;
};
// The legacy versions 9 and 11 come with XRGB8888 alone; the other formats run on 12 or 14. 11 and
// 12 sit on either side of the limit used in PictureRow.
const FormatCase kFormats[] = {
    {9, XRGB8888},      {11, XRGB8888},     {12, XRGB8888},     {14, XRGB8888},
    {14, Y8},           {12, UYVY},         {14, YUYV},         {14, YUV444Planar},
    {12, YUV422Planar}, {14, YUV420Planar}, {14, YUV411Planar}, {14, YUV410Planar},
};

// The rows of a plane in the order the filter walks them: the legacy bitmap from the bottom of
// the picture up, pixmaps from the top down whatever their pitch.
int32_t PictureRow(int32_t bufferRow, int32_t rows, int32_t host) {
  // With 16 rows under host 11, buffer row 0 is picture row 15 and buffer row 15 is picture row 0.
  // Under host 12 and up the row number passes through unchanged.
  return host < 12 ? rows - 1 - bufferRow : bufferRow;
}

// Copies one plane row by row into the order the model works in. It takes only the picture bytes
// of a row, so padding never enters a comparison. Passing 14 as host gives plain picture order for
// any frame.
Rows BufferRows(const Frame& frame, int plane, int32_t host) {
  const PlaneSize size = frame.planeSize(plane);
  Rows rows;
  for (int32_t b = 0; b < size.rows; ++b) {
    const uint8_t* row = frame.Row(plane, PictureRow(b, size.rows, host));
    rows.emplace_back(row, row + size.rowBytes);
  }
  return rows;
}

::testing::AssertionResult Matches(const Frame& frame, const std::vector<Rows>& expected,
                                   int32_t host) {
  // Compares plane by plane and stops at the first differing row, naming it. The caller has to
  // supply one entry per plane with as many rows as the frame has.
  for (int p = 0; p < frame.planeCount(); ++p) {
    const Rows actual = BufferRows(frame, p, host);
    for (size_t b = 0; b < actual.size(); ++b)
      if (actual[b] != expected[p][b])
        return ::testing::AssertionFailure() << "plane " << p << " buffer row " << b;
  }
  // The row copies above hold no padding, so a write past the end of a row would go unnoticed
  // without this separate check.
  if (!frame.GuardsIntact() || !frame.PaddingIntact())
    return ::testing::AssertionFailure() << "wrote outside the picture";
  return ::testing::AssertionSuccess();
}

// Builds the script call from its three arguments. The path goes in as it stands, with no escaping
// added, so it must already be in the form a script string takes.
std::string Script(int mode, int fileMode, const std::string& path) {
  return "Config(" + std::to_string(mode) + ", " + std::to_string(fileMode) + ", \"" + path + "\")";
}

// Compares modes 1 to 4 with the model for each mix of format, processor and row layout. These
// modes are checked on a single frame; modes 5 and 6 come with a frame of lag and have their own
// test.
TEST(DeinterlaceHost, MethodsOnEveryFormatPitchAndPath) {
  for (const FormatCase& f : kFormats) {
    for (const auto& cpu : kCpus) {
      // The processor flags are given when the host is built, so each processor entry gets its own
      // host and its own load of the module.
      Host host({.interfaceVersion = f.host, .cpuFlags = cpu.flags, .mmxEnabled = cpu.mmx});
      FilterModule module(host, kModulePath);
      for (const FrameSpacing& spacing : kSpacings) {
        for (int mode = 1; mode <= 4; ++mode) {
          SCOPED_TRACE(::testing::Message()
                       << "host " << f.host << " " << FormatName(f.format) << ", " << cpu.name
                       << ", mode " << mode << ", padding " << spacing.padding << " misalign "
                       << spacing.misalign << " bottomUp " << spacing.bottomUp);
          HostedFilter filter(host, *module.Find("Deinterlace"));
          filter.CallScript(Script(mode, 0, ""));
          // Width 22 makes a Y8 row 22 bytes and an XRGB8888 row 88, neither a multiple of 16, so
          // a routine that steps 16 bytes at a time has a remainder to handle. Height 16 meets the
          // strictest height rule, a multiple of 8 for 4:1:0.
          const OutputDescription out =
              filter.DescribeOutput({.format = f.format, .width = 22, .height = 16}, spacing);
          ASSERT_TRUE(out.supported);
          // Mode 2 alone asks for an output buffer apart from the source.
          EXPECT_EQ(out.separateBuffers, mode == 2);
          filter.Start();
          std::vector<Frame> sources;
          sources.push_back(filter.MakeSourceFrame());
          // Seeded with the mode, so a failing case gets the same picture on each run.
          sources.back().FillRandom(static_cast<uint32_t>(mode));
          const std::vector<Frame> outputs = RunSequence(filter, sources);
          // The expected result depends on the processor as well as the format, because the
          // processing paths do not agree on every byte; the plain one, for instance, clears the
          // fourth byte of a rebuilt pixel.
          const Rules rules = Rules::For(f.format, cpu);
          // Worked out from the sources after the run, which counts on RunSequence leaving them as
          // they were filled.
          std::vector<Rows> expected;
          for (int p = 0; p < sources[0].planeCount(); ++p)
            expected.push_back(rules.Apply(BufferRows(sources[0], p, f.host), mode, false));
          EXPECT_TRUE(Matches(outputs[0], expected, f.host));
          filter.End();
        }
      }
    }
  }
}

// Under the legacy bitmap "Top field" names the buffer's even rows, the picture's bottom field.
TEST(DeinterlaceHost, LegacyInterpolationRebuildsThePicturesOddRows) {
  for (int32_t version : {11, 14}) {
    // Without processor flags or MMX the filter takes its plain path, and the fourth byte expected
    // below depends on that.
    Host host({.interfaceVersion = version, .cpuFlags = 0, .mmxEnabled = false});
    FilterModule module(host, kModulePath);
    HostedFilter filter(host, *module.Find("Deinterlace"));
    filter.CallScript("Config(3, 0, \"\")");
    filter.DescribeOutput({.format = XRGB8888, .width = 8, .height = 8});
    filter.Start();
    Frame frame = filter.MakeSourceFrame();
    // Gives row y the byte value 0x10 * (y + 1) in each channel, a straight ramp from 0x10 to 0x80
    // that never carries into the next byte.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        frame.SetPixel32(x, y, 0x10101010u * static_cast<uint32_t>(y + 1));
    // The same frame serves as source and output, so the rows are rebuilt in place.
    filter.Run(frame, frame);
    for (int32_t y = 0; y < 8; ++y) {
      // Even buffer rows are rebuilt, except the first, which has no row before it. Under version
      // 11 buffer rows 2, 4 and 6 are picture rows 5, 3 and 1, and row 7 is buffer row 0 and
      // stays. Under 14 it is rows 2, 4 and 6, with row 0 staying. Row 2 becomes the mean of 0x20
      // and 0x40, which is 0x30.
      const bool rebuilt = version < 12 ? (y % 2 == 1 && y != 7) : (y % 2 == 0 && y != 0);
      // A rebuilt row is the mean of a ramp, its own value; the plain path clears its fourth byte.
      const auto value = static_cast<uint32_t>(y + 1);
      EXPECT_EQ(frame.Pixel32(3, y), rebuilt ? 0x101010u * value : 0x10101010u * value) << y;
    }
  }
}

// Yadif through the host's lag handling: output n keeps the kept field of source n, and a flat
// picture stays flat, on every format and under the legacy bitmap.
TEST(DeinterlaceHost, YadifKeepsTheFieldItNamesWithOneFrameOfLag) {
  for (const FormatCase& f : kFormats) {
    for (int mode : {5, 6}) {
      for (const FrameSpacing& spacing : {kSpacings[0], kSpacings[3]}) {
        SCOPED_TRACE(::testing::Message() << "host " << f.host << " " << FormatName(f.format)
                                          << " mode " << mode << " bottomUp " << spacing.bottomUp);
        Host host({.interfaceVersion = f.host});
        FilterModule module(host, kModulePath);
        HostedFilter filter(host, *module.Find("Deinterlace"));
        filter.CallScript(Script(mode, 0, ""));
        const OutputDescription out =
            filter.DescribeOutput({.format = f.format, .width = 24, .height = 16}, spacing);
        ASSERT_TRUE(out.supported);
        // One frame of lag and no separate buffer are promised for both Yadif modes. RunSequence
        // takes the lag into account, so outputs[n] can be compared directly with sources[n].
        EXPECT_EQ(out.lag, 1);
        EXPECT_FALSE(out.separateBuffers);
        filter.Start();
        std::vector<Frame> sources;
        for (uint32_t n = 0; n < 4; ++n) {
          sources.push_back(filter.MakeSourceFrame());
          sources.back().FillRandom(n + 10);
        }
        const std::vector<Frame> outputs = RunSequence(filter, sources);
        ASSERT_EQ(outputs.size(), sources.size());
        for (size_t n = 0; n < outputs.size(); ++n) {
          for (int p = 0; p < outputs[n].planeCount(); ++p) {
            // Taken per plane, since the chroma planes of some formats have fewer rows than the
            // first plane.
            const int32_t rows = outputs[n].planeSize(p).rows;
            // Mode 5 keeps the picture's even rows, mode 6 its odd rows, under every host.
            for (int32_t y = mode == 5 ? 0 : 1; y < rows; y += 2)
              ASSERT_EQ(BufferRows(outputs[n], p, 14)[y], BufferRows(sources[n], p, 14)[y])
                  << "frame " << n << " plane " << p << " row " << y;
          }
          EXPECT_TRUE(outputs[n].GuardsIntact());
          // The sources are random noise, so rebuilding a field is bound to change it. An
          // identical picture would mean the frame was passed through.
          EXPECT_FALSE(outputs[n].SamePicture(sources[n])) << "the other field was rebuilt";
        }
        filter.End();

        // Starts the same filter again after End. Random frames left over from the first run would
        // show up as noise in the flat picture.
        filter.Start();
        std::vector<Frame> flat;
        for (int n = 0; n < 3; ++n) {
          flat.push_back(filter.MakeSourceFrame());
          // With one value everywhere, anything interpolated between neighbours or frames has that
          // value too, so whole pictures can be compared and not just the kept field.
          flat.back().Fill(77);
        }
        for (const Frame& frame : RunSequence(filter, flat))
          EXPECT_TRUE(frame.SamePicture(flat[0]));
        filter.End();
      }
    }
  }
}

// Freezing through the host, with the legacy bitmap: frames 2 to 4 show frame 1's output.
TEST(DeinterlaceHost, FileModeFreezesAndBlendsPerRange) {
  const std::string path = tovra::testing::UniqueTempPath("deinterlace_host_ranges.txt");
  // The "+1" line shifts the ranges after it by one: "1 3 0" covers frames 2 to 4 and "0 0 1"
  // covers frame 1. The last number chooses between freezing (0) and blending (1). The temporary
  // stream closes at the end of this statement, so the file is complete before the filter reads
  // it.
  std::ofstream(path) << "+1\n1 3 0\n0 0 1\n";  // frames 2-4 frozen, frame 1 blended
  for (int32_t version : {11, 14}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    HostedFilter filter(host, *module.Find("Deinterlace"));
    filter.CallScript(Script(1, 1, path));
    EXPECT_EQ(filter.SettingsLine(), " File mode : " + path);
    const OutputDescription out =
        filter.DescribeOutput({.format = XRGB8888, .width = 16, .height = 8});
    // Compares the whole flags value, so file mode with mode 1 must not ask for anything beyond
    // AltFormats.
    EXPECT_EQ(out.flags, AltFormats);
    filter.Start();
    std::vector<Frame> sources;
    for (uint32_t n = 0; n < 6; ++n) {
      sources.push_back(filter.MakeSourceFrame());
      sources.back().FillRandom(n + 1);
    }
    const std::vector<Frame> outputs = RunSequence(filter, sources);
    // Frames 0 and 5 lie outside both ranges and must come through unchanged.
    EXPECT_TRUE(outputs[0].SamePicture(sources[0]));
    // Picks the model's rules by position in kCpus; they have to match the path taken under this
    // host's default flags, so reordering that table would change what is expected here.
    const Rules rules = Rules::For(XRGB8888, kCpus[4]);
    EXPECT_TRUE(
        Matches(outputs[1], {rules.Apply(BufferRows(sources[1], 0, version), 1, true)}, version));
    // Frozen frames repeat the blended output of frame 1, not its source.
    for (int n : {2, 3, 4}) EXPECT_TRUE(outputs[n].SamePicture(outputs[1])) << n;
    EXPECT_TRUE(outputs[5].SamePicture(sources[5]));
    filter.End();
  }
  // Runs after the loop, when the filters and modules that used the file have been destroyed.
  std::filesystem::remove(path);
}

TEST(DeinterlaceHost, StartStopsWithTheMessagesWordForWord) {
  // A file name is text, never a format: '%' sequences in it are reported as they stand.
  const std::string empty = tovra::testing::UniqueTempPath("empty %s %08x %n.txt");
  // Creates a file of zero length and closes it at once, for the "No line in file" case.
  std::ofstream{empty};
  struct Case {
    int32_t format, width, height;
    std::string script;
    std::string message;
  };
  // Each size breaks one rule and satisfies the looser ones: 10 is even but not a multiple of 4,
  // and 12 is a multiple of 4 but not of 8. The file cases use the valid size 16x8, so that the
  // size checks pass and the file is reached.
  const Case cases[] = {
      {XRGB8888, 7, 8, "Config(1, 0, \"\")", "Size must be at least 8x8 !"},
      {YUV420Planar, 16, 10, "Config(1, 0, \"\")",
       "Vertical size must be multiple of 4 for 4:2:0 !"},
      {YUV410Planar, 16, 12, "Config(1, 0, \"\")",
       "Vertical size must be multiple of 8 for 4:1:0 !"},
      {Y8, 16, 9, "Config(1, 0, \"\")", "Vertical size must be multiple of 2 !"},
      {Y8, 16, 8, "Config(1, 1, \"\")", "No file selected !"},
      {Y8, 16, 8, "Config(1, 1, \"/nonexistent/ranges.txt\")",
       "Unable to open file : /nonexistent/ranges.txt"},
      {Y8, 16, 8, "Config(1, 1, \"/nonexistent/%s %08x %n.txt\")",
       "Unable to open file : /nonexistent/%s %08x %n.txt"},
      {Y8, 16, 8, Script(1, 1, empty), "No line in file : " + empty},
  };
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  for (const Case& c : cases) {
    HostedFilter filter(host, *module.Find("Deinterlace"));
    filter.CallScript(c.script);
    // The format is accepted at this stage even for a size that is refused later; the refusal has
    // to come from Start.
    ASSERT_TRUE(filter.DescribeOutput({.format = c.format, .width = c.width, .height = c.height})
                    .supported);
    try {
      // Start has to leave by a HostError. If it returns, ADD_FAILURE reports the case, and the
      // loop goes on to the next one either way.
      filter.Start();
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  std::filesystem::remove(empty);
}

TEST(DeinterlaceHost, DefinitionAndScriptMethod) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  const FilterDefinition* definition = module.Find("Deinterlace");
  // An ASSERT, because the checks that follow read through this pointer.
  ASSERT_NE(definition, nullptr);
  EXPECT_STREQ(definition->name, "Deinterlace v3.1.0");
  EXPECT_STREQ(definition->description,
               "Deinterlace blending frames. [ASM][MMX][SSE][SSE2] Optimised.");
  EXPECT_STREQ(definition->maker, "TOVRA");
  EXPECT_NE(definition->configure, nullptr);
  // The method takes two integers and a string, matching the Config(mode, fileMode, "name") calls
  // used throughout these tests.
  EXPECT_STREQ(definition->scriptObject->methods[0].signature, "0iis");
  EXPECT_EQ(module.Definitions().front(), definition);  // first of the table

  HostedFilter filter(host, *definition);
  // Read before any script call, so it shows the defaults: mode 1, no file mode, no name.
  EXPECT_EQ(filter.ScriptLine(), "Config(1, 0, \"\")");
  // 262 is 256 + 6, and the mode keeps its low 8 bits, which gives 6. The four backslashes in this
  // literal are two in the script and one in the stored name, and ScriptLine has to double them
  // again for the text to come back unchanged.
  filter.CallScript("Config(262, 0, \"C:\\\\a\\\\b.txt\")");
  EXPECT_EQ(filter.ScriptLine(), "Config(6, 0, \"C:\\\\a\\\\b.txt\")");
  // File mode is off, so the line names the mode and field order even though a file name is
  // stored. The script call has no field-order argument, so TFF is the default.
  EXPECT_EQ(filter.SettingsLine(), " Mode : 6 (TFF)");
  EXPECT_EQ(filter.LegacyScriptLine(), "Config(6, 0, \"C:\\\\a\\\\b.txt\")");
}

}  // namespace
}  // namespace tovra
