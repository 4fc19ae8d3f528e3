// IVTC loaded from the module file and run by the test host: what it accepts, the messages of
// Start, the lag, the settings texts, telecined frames rebuilt on every format and pitch, and
// requests out of order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"
#include "tests/support/temp_path.h"

namespace tovra {
namespace {

using testing::kModulePath;

// Run n gives back picture n - 7, so the tests throw away the results of the first seven runs.
constexpr int kLag = 7;

// Builds the filter's sixteen script arguments. The tests vary the output mode, the output flags,
// the inversion, the removed lines, the deinterlace switch and the stable sequence switch; the
// thresholds stay at 15, 4 and 25, and manual mode stays off with an empty file name.
std::string Script(int outputMode, int outputFlags, int invert, int linesRemoved,
                   int disableDeinterlace = 1, int stable = 0) {
  return "Config(" + std::to_string(outputMode) + ", 15, " + std::to_string(outputFlags) +
         ", 4, 25, " + std::to_string(invert) + ", " + std::to_string(linesRemoved) + ", 1, " +
         std::to_string(disableDeinterlace) + ", 0, 0, 0, 0, " + std::to_string(stable) +
         ", 0, \"\")";
}

TEST(IvtcHost, StartRefusesWithItsMessages) {
  struct Case {
    int32_t format;
    int32_t width, height;
    int linesRemoved;
    std::string message;  // empty: starts
  };
  // Each refusal breaks a single rule, so the message shows which check answered. 482 is even but
  // not a multiple of 4, which matters only for 4:2:0; 2x8 is too narrow and 4x6 too low. At
  // height 480, 120 removed lines are refused and 119 start.
  const Case cases[] = {
      {YUV420Planar, 720, 482, 0, "Vertical size must be multiple of 4 for 4:2:0 !"},
      {XRGB8888, 16, 481, 0, "Vertical size must be multiple of 2 !"},
      {XRGB8888, 2, 8, 0, "Size must be at least 4x8 !"},
      {YUYV, 4, 6, 0, "Size must be at least 4x8 !"},
      {XRGB8888, 16, 480, 120, "More line removed than image size !"},
      {XRGB8888, 16, 480, 119, ""},
      {YUV420Planar, 1280, 720, 12, ""},  // large-frame mode
      {YUV420Planar, 720, 576, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << FormatName(c.format) << " " << c.width << "x" << c.height
                                      << " lines " << c.linesRemoved);
    Host host({.interfaceVersion = 14});
    FilterModule module(host, kModulePath);
    HostedFilter filter(host, *module.Find("IVTC"));
    filter.CallScript(Script(1, 2, 0, c.linesRemoved));
    filter.DescribeOutput({.format = c.format, .width = c.width, .height = c.height});
    // A refusal arrives as a HostError thrown by Start, and its text must be the expected message.
    // If Start returns although a message was expected, the comparison right after it fails
    // instead.
    try {
      filter.Start();
      EXPECT_EQ(c.message, "");
      // A few frames through the started filter, past the first output.
      for (int n = 0; n < kLag + 2 && c.message.empty(); ++n) {
        Frame frame = filter.MakeSourceFrame();
        frame.FillRandom(static_cast<uint32_t>(n + 1));
        filter.Run(frame, frame);
      }
      // Reached only when Start succeeded; a refused filter is not ended.
      filter.End();
    } catch (const HostError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(IvtcHost, AcceptsItsFourFormatsWithLagSeven) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("IVTC"));
  for (int32_t format : {XRGB1555, RGB565, RGB888, Y8, YUV422Planar, YUV444Planar})
    EXPECT_FALSE(filter.DescribeOutput({.format = format, .width = 8, .height = 8}).supported)
        << FormatName(format);
  for (int32_t format : {XRGB8888, YUYV, UYVY, YUV420Planar}) {
    const OutputDescription out =
        filter.DescribeOutput({.format = format, .width = 8, .height = 8, .offset = 1234});
    // The upper 16 bits hold the lag: 7 << 16 is 0x70000.
    EXPECT_EQ(out.flags, 0x70004) << FormatName(format);
    // The stream offset has to come through unchanged, although the output runs seven frames late.
    EXPECT_EQ(out.stream.offset, 1234u);
  }
}

TEST(IvtcHost, SettingsAndScriptLines) {
  struct Case {
    std::string script;
    std::string settings;
    std::string scriptLine;
  };
  // Each script is read back in two forms. Numbers are already reduced in both, so 300 comes back
  // as 44 and a second pass through the script line changes nothing. The path's backslash is
  // doubled in the script line but single in the settings text, and the removed lines are
  // mentioned only when there are some.
  const Case cases[] = {
      {"Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")",
       " Progressive [15] Out [4] (Off)",
       "Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")"},
      // Output flags: bit 0 output filtering, bit 1 Y only; numbers keep their low 8 bits.
      {"Config(2, 300, 3, 6, 20, 1, 10, 2, 0, 1, 1, 1, 1, 1, 1, \"C:\\\\a.txt\")",
       " Telecine [44] Out [6] (On) Removed : 10 Inv. Pol. Manual mode : C:\\a.txt",
       "Config(2, 44, 3, 6, 20, 1, 10, 2, 0, 1, 1, 1, 1, 1, 1, \"C:\\\\a.txt\")"},
      {"Config(1, 15, 1, 4, 25, 0, 3, 1, 1, 0, 0, 0, 0, 0, 0, \"\")",
       " Progressive [15] Out [4] (On) Removed : 3",
       "Config(1, 15, 1, 4, 25, 0, 3, 1, 1, 0, 0, 0, 0, 0, 0, \"\")"},
      {"Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, \"s.txt\")",
       " Progressive [15] Out [4] (Off) Manual mode : s.txt",
       "Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, \"s.txt\")"},
  };
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HostedFilter filter(host, *module.Find("IVTC"));
    filter.CallScript(c.script);
    EXPECT_EQ(filter.SettingsLine(), c.settings);
    EXPECT_EQ(filter.ScriptLine(), c.scriptLine);
  }
  // A filter that was never configured must write the same line as the first case, which pins the
  // defaults.
  HostedFilter defaults(host, *module.Find("IVTC"));
  EXPECT_EQ(defaults.ScriptLine(), "Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")");
}

// Film frames telecined 3:2 (top field first: AA BB BC CD DD), with the even frames' rows
// darker than the odd frames' so that the fields of different film frames never weave cleanly.
struct Telecined {
  // Keeps the untouched originals, against which the rebuilt pictures are compared.
  std::vector<Frame> film;
  std::vector<Frame> frames;
};

// The filter only supplies frames of the right format, size and spacing, so its output must have
// been described before. Four film frames become five pictures.
Telecined Telecine(HostedFilter& filter, int filmFrames) {
  Telecined t;
  for (int f = 0; f < filmFrames; ++f) {
    t.film.push_back(filter.MakeSourceFrame());
    t.film.back().FillRandom(static_cast<uint32_t>(700 + f));
  }
  // Starts from a copy of the top film frame and replaces every second row with the bottom one's.
  // Rows are counted from the last, so the last row belongs to the bottom field whatever the
  // plane's height: with 32 rows, rows 1, 3 and so on up to 31 are replaced.
  auto mix = [&](int top, int bottom) {
    Frame frame = t.film[top];
    for (int p = 0; p < frame.planeCount(); ++p) {
      const PlaneSize size = frame.planeSize(p);
      for (int32_t y = 0; y < size.rows; ++y)
        if ((size.rows - 1 - y) % 2 == 0)
          std::copy(t.film[bottom].Row(p, y), t.film[bottom].Row(p, y) + size.rowBytes,
                    frame.Row(p, y));
    }
    return frame;
  };
  // Film frames left over at the end that do not fill a set of four are not used. The third film
  // frame of a set never appears whole: its bottom field is in the third picture and its top field
  // in the fourth, so only weaving those two brings it back.
  for (int f = 0; f + 4 <= filmFrames; f += 4) {
    t.frames.push_back(mix(f, f));
    t.frames.push_back(mix(f + 1, f + 1));
    t.frames.push_back(mix(f + 1, f + 2));
    t.frames.push_back(mix(f + 2, f + 3));
    t.frames.push_back(mix(f + 3, f + 3));
  }
  return t;
}

// Every picture of a group is a film frame, and a group shows four different ones (progressive
// output: the fourth twice), in the order of the film.
TEST(IvtcHost, RebuildsTheFilmFramesOnEveryFormatAndPitch) {
  struct FormatCase {
    int32_t host;
    int32_t format;
  };
  // The same pictures go through hosts of different interface versions, with RGB run under both 11
  // and 14.
  const FormatCase formats[] = {
      {11, XRGB8888}, {14, XRGB8888}, {12, UYVY}, {14, YUYV}, {14, YUV420Planar}};
  // The second spacing pads the rows, misaligns the buffer and stores the picture bottom up, so
  // code that assumes tight or top-down rows would show here.
  const FrameSpacing spacings[] = {{}, {.padding = 5, .misalign = 3, .bottomUp = true}};
  for (const FormatCase& f : formats) {
    for (const FrameSpacing& spacing : spacings) {
      SCOPED_TRACE(::testing::Message() << "host " << f.host << " " << FormatName(f.format)
                                        << " bottomUp " << spacing.bottomUp);
      Host host({.interfaceVersion = f.host});
      FilterModule module(host, kModulePath);
      HostedFilter filter(host, *module.Find("IVTC"));
      filter.CallScript(Script(1, 2, 0, 0));
      ASSERT_TRUE(filter.DescribeOutput({.format = f.format, .width = 40, .height = 32}, spacing)
                      .supported);
      filter.Start();
      const Telecined t = Telecine(filter, 24);
      std::vector<Frame> outputs;
      for (size_t n = 0; n < t.frames.size(); ++n) {
        // The filter works in place, with the same frame as source and destination, so it is given
        // a copy and the telecined set stays intact.
        Frame frame = t.frames[n];
        filter.Run(frame, frame);
        if (n >= kLag) outputs.push_back(frame);
      }
      // From the second group on (the first has no frame before it to learn from).
      for (size_t n = 5; n + 5 <= outputs.size(); ++n) {
        const size_t group = n / 5, position = n % 5;
        // Five outputs stand for four film frames. Output 7 is group 1, position 2, so film frame
        // 4 + 2 = 6; outputs 8 and 9 both show film frame 7.
        const int expected = static_cast<int>(4 * group + (position < 4 ? position : 3));
        EXPECT_TRUE(outputs[n].SamePicture(t.film[expected])) << "output " << n;
      }
      filter.End();
    }
  }
}

// Requests out of order: after each jump the outputs are those of a run begun at the frame
// jumped to.
TEST(IvtcHost, AJumpStartsTheHistoryAgainAtTheFrameJumpedTo) {
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kModulePath);
  // Makes a filter that is configured and started but has seen no frame yet. The described 60
  // frames match the 60 pictures telecined from 48 film frames below.
  auto started = [&](const std::string& script) {
    HostedFilter filter(host, *module.Find("IVTC"));
    filter.CallScript(script);
    filter.DescribeOutput({.format = YUV420Planar, .width = 24, .height = 16, .frameCount = 60});
    filter.Start();
    return filter;
  };
  std::vector<Frame> pictures;
  {
    // This filter exists only to make the source frames, and the block ends it before the runs
    // that are compared.
    HostedFilter filter = started(Script(1, 2, 0, 0));
    pictures = Telecine(filter, 48).frames;
  }
  // Feeds consecutive pictures under their own frame numbers, which is how the filter can notice a
  // jump. The first seven results are skipped as the lag of the new run, so 22 requests leave 15
  // outputs, three whole groups.
  auto outputsFrom = [&](HostedFilter& filter, int first, int count) {
    std::vector<Frame> outputs;
    for (int n = first; n < first + count; ++n) {
      Frame frame = pictures.at(n);
      filter.Run(frame, frame, n);
      if (n - first >= kLag) outputs.push_back(frame);
    }
    return outputs;
  };
  // The second script turns on output filtering, deinterlacing and the stable sequence and asks
  // for telecined output, so the history those parts keep must start afresh as well.
  for (const std::string& script : {Script(1, 2, 0, 0), Script(2, 1, 0, 0, 0, 1)}) {
    HostedFilter jumping = started(script);
    // Thirteen frames end in the middle of a group, so the first jump meets a partly collected
    // one.
    outputsFrom(jumping, 0, 13);
    // All jumps happen on the same filter. The first, from frame 12 to 20, goes forward; the
    // others go back, since the runs before them reach frames 41, 21 and 34. The targets 13 and 27
    // are not multiples of five, so groups have to be counted from the frame jumped to.
    for (int target : {20, 0, 13, 27}) {
      SCOPED_TRACE(::testing::Message() << script << ", jump to " << target);
      const std::vector<Frame> afterJump = outputsFrom(jumping, target, 22);
      // The reference is a new filter whose very first request is the target frame; anything left
      // over from before the jump would make the two differ.
      HostedFilter fresh = started(script);
      const std::vector<Frame> sequential = outputsFrom(fresh, target, 22);
      ASSERT_EQ(afterJump.size(), sequential.size());
      for (size_t i = 0; i < afterJump.size(); ++i)
        EXPECT_TRUE(afterJump[i].SamePicture(sequential[i])) << "output " << i;
    }
  }
}

// Manual mode: the frames a sequence file covers come from its plan, whatever the evidence; the
// plan of phase 2 drops position 3 and weaves position 2's bottom field with 3's top field.
TEST(IvtcHost, ManualModeFollowsTheSequenceFile) {
  const std::string path = testing::UniqueTempPath("ivtc_sequence.txt");
  // The unnamed stream is closed at the end of this statement, so the file is complete before any
  // filter is configured with it. Binary mode keeps the line end a single byte.
  std::ofstream(path, std::ios::binary) << "0 1000 2\n";
  struct Case {
    int mode;
    int top[5], bottom[5];  // relative to the group's first frame
  };
  // Phase 2 keeps the pictures 0/0, 1/1, 3/2 and 4/4, written top/bottom. Mode 1 shows the last
  // one twice. Mode 2 telecines the four again: the third output takes the second picture's top
  // field and the third's bottom field, 1/2, and the fourth takes 3 from the third and 4 from the
  // last, 3/4.
  const Case cases[] = {{1, {0, 1, 3, 4, 4}, {0, 1, 2, 4, 4}},
                        {2, {0, 1, 1, 3, 4}, {0, 1, 2, 4, 4}}};
  for (const Case& c : cases) {
    for (int32_t format : {XRGB8888, YUYV, YUV420Planar}) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " " << FormatName(format));
      Host host({.interfaceVersion = 14});
      FilterModule module(host, kModulePath);
      HostedFilter filter(host, *module.Find("IVTC"));
      // The fifteenth argument switches manual mode on, and the path follows it.
      filter.CallScript("Config(" + std::to_string(c.mode) +
                        ", 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, \"" + path + "\")");
      filter.DescribeOutput({.format = format, .width = 21, .height = 16});
      filter.Start();
      std::vector<Frame> sources;
      for (int n = 0; n < 22; ++n) {
        sources.push_back(filter.MakeSourceFrame());
        // Every frame is unrelated noise, so the pictures hold no telecine pattern to detect and
        // the expected order can only come from the file's plan.
        sources.back().FillRandom(static_cast<uint32_t>(300 + n));
      }
      std::vector<Frame> outputs;
      for (size_t n = 0; n < sources.size(); ++n) {
        Frame frame = sources[n];
        filter.Run(frame, frame);
        if (n >= kLag) outputs.push_back(frame);
      }
      // 22 frames give 15 outputs, and the bound lets n run from 0 to 10. Unlike the automatic
      // test, this one begins with the very first group, because the plan needs no earlier frames
      // to learn from.
      for (size_t n = 0; n + 5 <= outputs.size() - outputs.size() % 5; ++n) {
        const int g = static_cast<int>(n - n % 5), k = static_cast<int>(n % 5);
        // Builds the expected picture as Telecine does: the top source first, then the bottom
        // source's rows over it. Where both are the same frame, the copy changes nothing.
        Frame expected = sources[g + c.top[k]];
        const Frame& bottom = sources[g + c.bottom[k]];
        for (int p = 0; p < expected.planeCount(); ++p) {
          const PlaneSize size = expected.planeSize(p);
          for (int32_t y = 0; y < size.rows; ++y)
            if ((size.rows - 1 - y) % 2 == 0)
              std::copy(bottom.Row(p, y), bottom.Row(p, y) + size.rowBytes, expected.Row(p, y));
        }
        EXPECT_TRUE(outputs[n].SamePicture(expected)) << "output " << n;
      }
      filter.End();
    }
  }
  // The filters and modules are locals of the loops above, so they are gone before the file is
  // removed.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tovra
