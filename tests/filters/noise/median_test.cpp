// Median through the substitute host, checked against a model that selects the median by
// repeated maximum scans as the filter's rules describe it: every format, shape, radius, mode,
// processor path, host version and row spacing; the settings texts, the radius clamp, and small
// pictures whose outcome is known by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// The host is declared before the module because members are built in declaration order: the
// module is loaded through a finished host and is destroyed before it. The processor flags are
// fixed here, so a test that wants another code path builds another Loaded.
struct Loaded {
  explicit Loaded(int32_t version, int32_t cpuFlags = tovra::kAllCpuFeatures)
      : host({.interfaceVersion = version, .cpuFlags = cpuFlags}),
        module(host, tovra::testing::kModulePath) {}
  // The script call goes through the module's own parser, so a test sets the filter up by text and
  // not by writing its fields. The lookup result is dereferenced at once, so the module must offer
  // a filter of exactly this name.
  HostedFilter Make(const std::string& config) {
    HostedFilter filter(host, *module.Find("Median"));
    filter.CallScript(config);
    return filter;
  }
  tovra::Host host;
  tovra::FilterModule module;
};

// The defaults give the script "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)". The model reads the
// same object that produced the script, so filter and model start from equal settings.
struct Settings {
  int size[3] = {1, 1, 1};
  int threshold[3] = {17, 11, 8};
  bool test = false;
  int mode = 1;
  bool interlace = false;
  bool disable[3] = {false, false, false};

  std::string Script() const {
    // Twelve numbers of at most 11 characters, eleven separators of two and the 8 characters of
    // "Config()" come to 162, so 200 leaves room for the terminator. The bool members are promoted
    // to int when passed, which is what %d expects.
    char text[200];
    std::snprintf(text, sizeof(text), "Config(%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d)",
                  size[0], size[1], size[2], threshold[0], threshold[1], threshold[2], test, mode,
                  interlace, disable[0], disable[1], disable[2]);
    return text;
  }
};

// ---- The model: one channel plane at a time ---------------------------------------------------

struct Plane {
  // Width and height count samples of this one channel, not pixels of the picture: a chroma plane
  // of a subsampled format is smaller than its frame.
  int w = 0, h = 0;
  std::vector<uint8_t> samples;
  // Rows are stored one after the other without padding. The cast makes the product a size_t; the
  // caller keeps x and y inside the plane.
  uint8_t& at(int x, int y) { return samples[static_cast<size_t>(y) * w + x]; }
};

// The ((n + 1) / 2)-th largest by (n + 1) / 2 passes that each swap the largest remaining
// entry to the front.
int SelectMedian(std::vector<int16_t> entries) {
  // The entries arrive by value because the passes reorder them. The windows built below have an
  // odd count, so the result is the true median: 9 entries take 5 passes and give the fifth
  // largest.
  const size_t n = entries.size();
  int16_t found = 0;
  for (size_t pass = 0; pass < (n + 1) / 2; ++pass) {
    // Positions before pass already hold the larger entries in descending order, so the scan
    // starts behind them. Among equal entries the first is taken, which cannot change the value
    // returned.
    size_t best = pass;
    for (size_t i = pass + 1; i < n; ++i)
      if (entries[i] > entries[best]) best = i;
    std::swap(entries[pass], entries[best]);
    found = entries[pass];
  }
  return found;
}

// Window median of a picture of w x rows samples taken from rows first, first + step, ...
void MedianField(Plane& in, Plane& out, int first, int step, int rows, int s, int mode, int t,
                 bool test) {
  // Mode 2 uses a row of 2s + 1 samples and mode 3 a column of as many. Other values, such as the
  // 9 used in a test below, take the full square.
  const bool square = mode != 2 && mode != 3;
  const int rx = mode == 3 ? 0 : s, ry = mode == 2 ? 0 : s;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < in.w; ++x) {
      // The loop counts rows of the field, and this line turns them into rows of the plane: with
      // first 1 and step 2, field row 3 is plane row 7.
      const int row = first + step * y;
      const uint8_t v = in.at(x, row);
      // The sample is copied before the border and threshold checks, so whatever they skip keeps
      // its source value. Reading from in and writing to out keeps earlier results out of later
      // windows.
      out.at(x, row) = v;
      // A window must fit completely. With width 8 and radius 1, columns 1 to 6 are filtered and 0
      // and 7 stay. The vertical limits use the field's row count, so a field has its own border
      // rows. A radius of zero or less leaves the whole plane copied.
      if (s < 1 || x < rx || x > in.w - rx - 1 || y < ry || y > rows - ry - 1) continue;
      std::vector<int16_t> window;
      for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
          if (square || dx == 0 || dy == 0)
            window.push_back(in.at(x + dx, first + step * (y + dy)));
      const int m = SelectMedian(window);
      // The difference must exceed the threshold: a 255 over a median of 100 differs by 155, so it
      // stays at threshold 155 and goes at 154. Test mode writes 255 in place of the median.
      if (std::abs(m - v) > t) out.at(x, row) = static_cast<uint8_t>(test ? 255 : m);
    }
  }
}

// Where channel c's sample (x, y) lives in the frame: plane and byte column.
struct Place {
  // The column is a byte offset within the row, so packed formats can spread one channel over it
  // with a stride.
  int plane, column;
};
// Maps a channel sample to its byte and serves both directions: ChannelOf reads through it and
// Expected writes back through it. For XRGB8888, channel 0 is the third byte of the pixel, so x =
// 3 gives byte 14.
Place PlaceOf(int32_t format, int c, int x) {
  switch (format) {
    case XRGB8888:
      return {0, 4 * x + 2 - c};
    case YUYV:
      // Four bytes carry two pixels. Luma sample 5 is the second of group 2, at 4 * 2 + 2 = byte
      // 10; the chroma samples of that group are bytes 9 and 11.
      return {0, c == 0 ? 4 * (x / 2) + 2 * (x % 2) : 4 * x + (c == 1 ? 1 : 3)};
    case UYVY:
      return {0, c == 0 ? 4 * (x / 2) + 1 + 2 * (x % 2) : 4 * x + (c == 1 ? 0 : 2)};
    default:
      return {c, x};
  }
}

// With one channel, Y8 leaves the second and third settings out of the model, their radius clamp
// included.
int Channels(int32_t format) { return format == Y8 ? 1 : 3; }

// Gathers one channel into a tight plane in the order of the filter's rows. For a flipped buffer,
// row 0 of the plane is the last row of the picture.
Plane ChannelOf(const Frame& frame, int c, bool bufferFlipped) {
  Plane p;
  const int32_t format = frame.format();
  if (format == XRGB8888) {
    p.w = frame.width();
    p.h = frame.height();
  } else if (format == YUYV || format == UYVY) {
    // An odd width is rounded up to whole pairs: 41 pixels give 21 pairs, hence 42 luma samples
    // and 21 of each chroma channel.
    p.w = (c == 0 ? 2 : 1) * ((frame.width() + 1) / 2);
    p.h = frame.height();
  } else {
    p.w = frame.planeSize(c).rowBytes;
    p.h = frame.planeSize(c).rows;
  }
  p.samples.resize(static_cast<size_t>(p.w) * p.h);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const Place at = PlaceOf(format, c, x);
      p.at(x, y) = frame.At(at.plane, at.column, bufferFlipped ? p.h - 1 - y : y);
    }
  return p;
}

// What the filter must write over `frame` (in place); the legacy bitmap runs bottom-up, so the
// filter's rows are the picture's from the bottom.
Frame Expected(const Frame& in, Settings& s, bool bufferFlipped) {
  // Starting from a copy of the input means that bytes no channel covers, and rows outside the
  // fields, are expected to stay as they were.
  Frame out = in;
  for (int c = 0; c < Channels(in.format()); ++c) {
    Plane source = ChannelOf(in, c, bufferFlipped);
    Plane result = source;
    // The reference is deliberate: the lowered radius lands in the caller's settings, as Start
    // does it in the filter. This happens before the disable flag is looked at, so a disabled
    // channel is lowered too.
    int& size = s.size[c];
    // The radius must stay below half of both dimensions. A plane of 64 x 48 lowers 50 to 23
    // through its height, while a plane one sample high gives 0 - 1 = -1, which MedianField treats
    // as a plain copy.
    if (size >= source.h / 2) size = source.h / 2 - 1;
    if (size >= source.w / 2) size = source.w / 2 - 1;
    const int radius = s.disable[c] ? 0 : size;
    int rows = source.h;
    if (s.interlace) {
      // Each field gets half the rows, rounded down. For 23 rows that is 11 per field, 22
      // together, and the last row belongs to neither. The radius was fitted to the full height;
      // if it is too large for a field, the border check copies the field.
      rows = source.h / 2;
      MedianField(source, result, 0, 2, rows, radius, s.mode, s.threshold[c], s.test);
      MedianField(source, result, 1, 2, rows, radius, s.mode, s.threshold[c], s.test);
      rows *= 2;
    } else {
      MedianField(source, result, 0, 1, rows, radius, s.mode, s.threshold[c], s.test);
    }
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < result.w; ++x) {
        const Place at = PlaceOf(in.format(), c, x);
        out.At(at.plane, at.column, bufferFlipped ? result.h - 1 - y : y) = result.at(x, y);
      }
  }
  // The unused fourth byte is expected to be zero, but just in the rows that were processed: with
  // 23 interlaced rows the mask gives 22, and the remaining row keeps its fourth byte.
  if (in.format() == XRGB8888) {
    const int rows = s.interlace ? in.height() & ~1 : in.height();
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < in.width(); ++x)
        out.At(0, 4 * x + 3, bufferFlipped ? in.height() - 1 - y : y) = 0;
  }
  return out;
}

// Pictures with long runs of equal values, so that windows hold many ties.
void FillWithTies(Frame& frame, uint32_t seed) {
  frame.FillRandom(seed);
  for (int p = 0; p < frame.planeCount(); ++p)
    for (int y = 0; y < frame.planeSize(p).rows; ++y)
      for (int x = 0; x < frame.planeSize(p).rowBytes; ++x) {
        uint8_t& v = frame.At(p, x, y);
        // Three of four byte values fall onto 100, 120, 140 or 160 by their top two bits: 135
        // becomes 140, while 136, a multiple of 4, stays.
        if ((v & 3) != 0) v = static_cast<uint8_t>(100 + (v >> 6) * 20);
      }
}

// Runs one picture through filter and model and compares them. The settings come by value, since
// Expected lowers the radii; the script for the filter is taken before that, so the filter has to
// do its own lowering.
void ExpectFilterMatchesModel(Loaded& loaded, int32_t format, int width, int height, Settings s,
                              const FrameSpacing& spacing, uint32_t seed) {
  HostedFilter filter = loaded.Make(s.Script());
  filter.DescribeOutput(StreamFormat{.format = format, .width = width, .height = height}, spacing);
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  if (seed % 2 == 0) {
    frame.FillRandom(seed);
  } else {
    FillWithTies(frame, seed);
  }
  // The model must run first because the filter overwrites the frame in place. Hosts below version
  // 12 hand over the bottom-up bitmap, so the model reverses the rows for them.
  const Frame want = Expected(frame, s, loaded.host.interfaceVersion() < 12);
  filter.Run(frame, frame);
  int plane = 0, column = 0, y = 0;
  EXPECT_FALSE(frame.FirstDifference(want, &plane, &column, &y))
      << tovra::FormatName(format) << " " << width << "x" << height << " " << s.Script()
      << ": plane " << plane << " byte " << column << " of row " << y;
  // Guards and padding are checked apart from the picture, as a write past a row would not show in
  // the comparison of samples.
  EXPECT_TRUE(frame.GuardsIntact());
  EXPECT_TRUE(frame.PaddingIntact());
  filter.End();
}

TEST(Median, MatchesTheSelectionModelInEveryFormatShapeAndRadius) {
  const int32_t formats[] = {XRGB8888,     YUYV,         UYVY,         Y8,          YUV444Planar,
                             YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar};
  struct Sizes {
    int size[3];
  };
  // The last set covers a zero and a negative radius, which must both copy, beside a radius of 4
  // for the third channel.
  const Sizes radii[] = {{{1, 1, 1}}, {{2, 2, 2}}, {{3, 1, 2}}, {{0, -2, 4}}};
  const FrameSpacing spacings[] = {{}, {.padding = 3, .misalign = 1, .bottomUp = true}};
  for (int32_t cpu : {0, tovra::kAllCpuFeatures}) {
    Loaded loaded(14, cpu);
    uint32_t seed = 1;
    for (int32_t format : formats)
      for (int mode : {1, 2, 3, 9})
        for (const Sizes& r : radii)
          for (int flags = 0; flags < 4; ++flags) {
            Settings s;
            std::copy(std::begin(r.size), std::end(r.size), s.size);
            s.mode = mode;
            s.test = (flags & 1) != 0;
            s.interlace = (flags & 2) != 0;
            // Thresholds cycle through 9, 18 and 0 as the seed counts from 1. The seed goes up
            // before the call, so picture and spacing follow the new value: the first case has
            // threshold 9 and runs with seed 2, random samples and default spacing.
            s.threshold[0] = static_cast<int>(seed % 3) * 9;
            s.disable[1] = seed % 5 == 0;
            ++seed;
            SCOPED_TRACE(cpu == 0 ? "plain" : "sse2");
            ExpectFilterMatchesModel(loaded, format, 41, 23, s, spacings[seed % 2], seed);
          }
  }
}

TEST(Median, MatchesTheModelOnTheLegacyBitmapAndAcrossVectorBlocks) {
  for (int32_t version : {9, 11}) {
    Loaded loaded(version);
    Settings s;
    // Thirteen interlaced rows on a flipped buffer leave one over: the fields take the lower 12
    // rows of the picture, and its top row must stay untouched.
    s.interlace = true;
    s.size[0] = 2;
    ExpectFilterMatchesModel(loaded, XRGB8888, 21, 13, s, {}, 7);
  }
  // Rows of several vector blocks with a tail, and the large radius of the histogram.
  Loaded loaded(14);
  for (int radius : {1, 2, 7}) {
    Settings s;
    s.size[0] = s.size[1] = s.size[2] = radius;
    // Threshold 0 replaces a sample as soon as it differs from the median, so a wrong selection is
    // not hidden. Radius 7 makes windows of 225 entries and still fits the 33 rows, whose limit is
    // 15.
    s.threshold[0] = s.threshold[1] = s.threshold[2] = 0;
    ExpectFilterMatchesModel(loaded, YUV444Planar, 87, 33, s, {.padding = 5}, 11);
  }
}

// One-channel pictures (Y8) whose outcome is known without the model.
TEST(Median, KnownPictures) {
  struct Case {
    const char* what;
    Settings settings;
    std::vector<std::pair<int, int>> specks;  // white samples on grey 100
    std::vector<std::pair<int, int>> whiteAfter;
  };
  Settings horizontal;
  horizontal.mode = 2;
  Settings atThreshold;
  atThreshold.threshold[0] = 155;
  Settings belowThreshold;
  belowThreshold.threshold[0] = 154;
  Settings marking;
  marking.test = true;
  // In a row of three, two specks are the majority, so the median at either is 255 and they
  // survive. In the square they are two of nine and the median is 100.
  const Case cases[] = {
      {"a speck goes", {}, {{3, 3}}, {}},
      {"two specks on a line survive the horizontal window",
       horizontal,
       {{3, 3}, {4, 3}},
       {{3, 3}, {4, 3}}},
      {"two specks on a line go in the square window", {}, {{3, 3}, {4, 3}}, {}},
      {"a difference equal to the threshold stays", atThreshold, {{3, 3}}, {{3, 3}}},
      {"one more than the threshold goes", belowThreshold, {{3, 3}}, {}},
      {"a speck at the border stays", {}, {{0, 3}, {3, 7}}, {{0, 3}, {3, 7}}},
  };
  Loaded loaded(14);
  for (const Case& c : cases) {
    HostedFilter filter = loaded.Make(c.settings.Script());
    filter.DescribeOutput(StreamFormat{.format = Y8, .width = 8, .height = 8});
    filter.Start();
    Frame frame = filter.MakeSourceFrame();
    frame.Fill(100);
    for (auto [x, y] : c.specks) frame.At(0, x, y) = 255;
    filter.Run(frame, frame);
    Frame want = filter.MakeSourceFrame();
    want.Fill(100);
    for (auto [x, y] : c.whiteAfter) want.At(0, x, y) = 255;
    EXPECT_TRUE(frame.SamePicture(want)) << c.what;
  }
  // Test mode paints what would be replaced and leaves the rest.
  HostedFilter filter = loaded.Make(marking.Script());
  filter.DescribeOutput(StreamFormat{.format = Y8, .width = 8, .height = 8});
  filter.Start();
  Frame frame = filter.MakeSourceFrame();
  frame.Fill(100);
  // Black differs from the median of 100 by more than 17, so it is marked 255. Its neighbour still
  // has a median of 100, equal to itself, and stays.
  frame.At(0, 3, 3) = 0;
  filter.Run(frame, frame);
  EXPECT_EQ(frame.At(0, 3, 3), 255);
  EXPECT_EQ(frame.At(0, 4, 3), 100);
}

TEST(Median, SettingsTexts) {
  struct Case {
    const char* script;
    const char* settingsLine;
    const char* scriptLine;
  };
  // Thresholds and mode keep their low 8 bits (511 gives 255, 256 gives 0, 258 gives 2), flags
  // become 0 or 1, and sizes are kept whole. The settings line shows size 0 for a disabled
  // channel, while the script line keeps its number, such as 70000.
  const Case cases[] = {
      {"Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)", " Sz:(1,1,1) Thrs:(17,11,8) Mode:1",
       "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {"Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 1, 0, 0)", " Sz:(0,1,1) Thrs:(17,11,8) Mode:1",
       "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 1, 0, 0)"},
      {"Config(-4, 70000, 3, 511, 256, 255, 5, 258, -1, 0, 2, 0)",
       " Sz:(-4,0,3) Thrs:(255,0,255) Mode:2 Test Intrl",
       "Config(-4, 70000, 3, 255, 0, 255, 1, 2, 1, 0, 1, 0)"},
  };
  Loaded loaded(14);
  for (const Case& c : cases) {
    HostedFilter filter = loaded.Make(c.script);
    EXPECT_EQ(filter.SettingsLine(), c.settingsLine) << c.script;
    EXPECT_EQ(filter.ScriptLine(), c.scriptLine) << c.script;
  }
}

// Start lowers a radius that does not fit its plane, disabled channels too, and keeps it.
TEST(Median, StartLowersTheRadiusIntoTheSettings) {
  struct Case {
    int32_t format;
    int width, height;
    const char* script;
    const char* after;
  };
  // Each limit is half the smaller plane dimension minus one. YUYV of width 9 has 5 pairs, so luma
  // is 10 wide and gets 4, chroma is 5 wide and gets 1. The 4 x 4 picture in 4:1:0 has chroma
  // planes of one sample and gets -1.
  const Case cases[] = {
      {XRGB8888, 64, 48, "Config(50, 50, 50, 17, 11, 8, 0, 1, 0, 0, 0, 1)",
       "Config(23, 23, 23, 17, 11, 8, 0, 1, 0, 0, 0, 1)"},
      {YUV420Planar, 64, 48, "Config(50, 20, 11, 17, 11, 8, 0, 1, 0, 0, 0, 0)",
       "Config(23, 11, 11, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {YUYV, 9, 40, "Config(9, 9, 9, 17, 11, 8, 0, 1, 0, 0, 0, 0)",
       "Config(4, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {Y8, 64, 48, "Config(50, 50, 50, 17, 11, 8, 0, 1, 0, 0, 0, 0)",
       "Config(23, 50, 50, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
      {YUV410Planar, 4, 4, "Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)",
       "Config(1, -1, -1, 17, 11, 8, 0, 1, 0, 0, 0, 0)"},
  };
  Loaded loaded(14);
  for (const Case& c : cases) {
    HostedFilter filter = loaded.Make(c.script);
    filter.DescribeOutput(StreamFormat{.format = c.format, .width = c.width, .height = c.height});
    filter.Start();
    Frame frame = filter.MakeSourceFrame();
    frame.FillRandom(3);
    filter.Run(frame, frame);
    filter.End();
    EXPECT_EQ(filter.ScriptLine(), c.after) << c.script;
    filter.Start();  // a second start keeps the lowered radius
    filter.End();
    EXPECT_EQ(filter.ScriptLine(), c.after) << c.script;
  }
}

TEST(Median, AcceptsItsFormatsInPlace) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make("Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)");
    // The loop relies on the format constants being consecutive. One filter is asked about them in
    // turn, so a refusal must not spoil the next answer.
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      const bool accepted = format >= XRGB8888 && format != UnhandledFormat12;
      EXPECT_EQ(out.supported, accepted) << format;
      if (accepted) {
        // The extra flag is expected from version 14 on; version 12 must not see it.
        EXPECT_EQ(out.flags, version >= 14 ? AltFormats | PureTransform : AltFormats);
      }
    }
  }
}

}  // namespace
