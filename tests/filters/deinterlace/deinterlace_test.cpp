// Deinterlace driven directly through its class: settings texts, the script method, the
// output description, Start's checks, and every method checked byte for byte against a model
// of its rules on every format and processor path.
#include "filters/deinterlace/deinterlace.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frame/aligned_buffer.h"
#include "frame/module_state.h"
#include "host/host_context.h"
#include "tests/filters/deinterlace/deinterlace_model.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/temp_path.h"

namespace {

using Settings = TOVRA_Deinterlace::Settings;

// ---- A minimal host: processor flags, and reports that unwind as exceptions -----------------

struct Reported {
  // The full formatted text, so the tests can compare whole messages, including any numbers the
  // filter puts into them.
  std::string message;
};

// The two processor answers are globals because HostFunctions holds plain function pointers, which
// cannot carry a bench with them. Each Bench sets both when it is built, so the latest bench
// decides what the callbacks report.
int32_t cpuFlags = 0;
bool mmxEnabled = false;
int32_t CpuFlags() { return cpuFlags; }
bool MmxEnabled() { return mmxEnabled; }
// The message is formatted and va_end reached before the throw, because the list must be closed in
// the function that opened it. Throwing keeps the promise not to return and carries the text out
// through the filter to StartMessage.
[[noreturn]] void ThrowError(const char* format, ...) {
  va_list values;
  va_start(values, format);
  Reported report{tovra::FormatReport(format, values)};
  va_end(values);
  throw report;
}
// Uses the same exception type as ThrowError, so running out of memory reaches a test as one more
// message to compare.
[[noreturn]] void ThrowOutOfMemory() { throw Reported{"out of memory"}; }

// Entries not assigned here keep what the empty initializer gave them. A filter that begins to use
// another host function needs it filled in here first.
const HostFunctions kHost = [] {
  HostFunctions host{};
  host.mmxEnabled = &MmxEnabled;
  host.cpuFlags = &CpuFlags;
  host.reportError = &ThrowError;
  host.reportOutOfMemory = &ThrowOutOfMemory;
  return host;
}();

using deinterlace_model::kCpus;
using deinterlace_model::Rules;
using Cpu = deinterlace_model::Cpu;

// ---- Frames: planes in buffer order with guards, and the host records pointing at them --------

constexpr size_t kGuard = 48;
// What every byte outside the picture holds from the start; OnlyPictureWritten looks for bytes
// there that no longer have this value.
constexpr uint8_t kGuardByte = 0x5A;

// Tests fill this by position: {0, 37, 16, 5, 3} means width 37, height 16, 5 bytes of padding and
// a start 3 bytes off the grid, with the format set later.
struct Layout {
  int32_t format;  // XRGB8888 also for the legacy bitmap
  int32_t width, height;
  int32_t padding = 0;   // bytes after every row
  int32_t misalign = 0;  // bytes off the 16-byte grid
};

// Owns one buffer per plane, up to three, and keeps each plane's first row as an offset into its
// buffer rather than as a pointer. The offset depends on where that buffer was allocated, so it is
// right for this object's own storage only.
class Planes {
 public:
  explicit Planes(const Layout& layout) : layout_(layout) {
    const VideoMode mode = ModeFromFormat(layout.format);
    count_ = PlaneCount(mode);
    for (int p = 0; p < count_; ++p) {
      shape_[p] = PlaneGeometry(mode, p, layout.width, layout.height);
      pitch_[p] = shape_[p].rowBytes + layout.padding;
      // Besides the rows and their padding there are two guards and 16 spare bytes for reaching
      // the grid. Alignment and misalign use up the spare bytes and then the rear guard: 15 bytes
      // to the grid plus a misalign of 3 leave 112 - 48 - 18 = 46 guard bytes behind the last row.
      storage_[p].assign(2 * kGuard + 16 + pitch_[p] * shape_[p].rows, kGuardByte);
      const auto base = reinterpret_cast<uintptr_t>(storage_[p].data() + kGuard);
      // The outer remainder makes an address already on the grid move by 0 instead of 16. An
      // address 8 past the grid moves by 8, and one on the grid stays; misalign is then added on
      // purpose.
      start_[p] = kGuard + (16 - base % 16) % 16 + layout.misalign;
    }
  }
  // Builds fresh storage from the layout and copies picture bytes only. The new buffers may lie
  // differently against the 16-byte grid, so the start offsets have to be worked out again, and
  // the copy begins with untouched guards and padding.
  Planes(const Planes& other) : Planes(other.layout_) {
    for (int p = 0; p < count_; ++p)
      for (int32_t y = 0; y < rows(p); ++y) std::memcpy(Row(p, y), other.Row(p, y), rowBytes(p));
  }
  // Memberwise assignment would bring over offsets that were computed for the other object's
  // buffers.
  Planes& operator=(const Planes&) = delete;

  int count() const { return count_; }
  int32_t rows(int p) const { return shape_[p].rows; }
  size_t rowBytes(int p) const { return static_cast<size_t>(shape_[p].rowBytes); }
  ptrdiff_t pitch(int p) const { return pitch_[p]; }
  // Works from the buffer's address on each call, and steps by the pitch so that padding is
  // skipped. Row 0 is the first row in the buffer, the order the model uses too.
  uint8_t* Row(int p, int32_t y) { return storage_[p].data() + start_[p] + pitch_[p] * y; }
  const uint8_t* Row(int p, int32_t y) const {
    return storage_[p].data() + start_[p] + pitch_[p] * y;
  }
  // A copy without the padding, so it stays as it was when a later Run writes into the same frame.
  std::vector<uint8_t> Bytes(int p, int32_t y) const {
    return {Row(p, y), Row(p, y) + rowBytes(p)};
  }

  // The same seed gives the same picture on each run, since the generator's sequence is fixed by
  // the standard. Values are drawn for picture bytes only, so padding and misalignment do not
  // change the picture.
  void FillRandom(uint32_t seed) {
    std::mt19937 random(seed);
    for (int p = 0; p < count_; ++p)
      for (int32_t y = 0; y < rows(p); ++y)
        for (size_t x = 0; x < rowBytes(p); ++x) Row(p, y)[x] = static_cast<uint8_t>(random());
  }
  void Fill(uint8_t value) {
    for (int p = 0; p < count_; ++p)
      for (int32_t y = 0; y < rows(p); ++y) std::memset(Row(p, y), value, rowBytes(p));
  }
  // Takes its plane and row counts from this object, so both sides need the same format and size.
  // Padding and guards play no part in the comparison.
  bool SamePicture(const Planes& other) const {
    for (int p = 0; p < count_; ++p)
      for (int32_t y = 0; y < rows(p); ++y)
        if (Bytes(p, y) != other.Bytes(p, y)) return false;
    return true;
  }
  // Guards and row padding still hold their fill byte.
  bool OnlyPictureWritten() const {
    for (int p = 0; p < count_; ++p) {
      for (size_t i = 0; i < storage_[p].size(); ++i) {
        // Position relative to the first picture byte, negative inside the front guard. It is
        // signed so that this subtraction cannot wrap round.
        const ptrdiff_t inPlane = static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(start_[p]);
        // The test for a negative position must come first, because the remainder of a negative
        // number is zero or negative and would pass as a column. With 37 picture bytes and a pitch
        // of 42, position 40 is padding, while 42 is column 0 of the next row.
        const bool picture = inPlane >= 0 && inPlane < pitch_[p] * rows(p) &&
                             inPlane % pitch_[p] < static_cast<ptrdiff_t>(rowBytes(p));
        if (!picture && storage_[p][i] != kGuardByte) return false;
      }
    }
    return true;
  }
  const Layout& layout() const { return layout_; }

 private:
  Layout layout_;
  int count_ = 0;
  PlaneShape shape_[3] = {};
  ptrdiff_t pitch_[3] = {};
  size_t start_[3] = {};
  std::vector<uint8_t> storage_[3];
};

// The host's records for one side of the filter. Describe makes the bitmap point at the layout and
// pixmap in this same object, so a Side has to stay where it is once described.
struct Side {
  FrameBitmap bitmap{};
  Pixmap pixmap{};
  PixmapLayout layout{};

  // Sets sizes, pitches and formats once per bench; Bind adds the data pointers for each frame.
  // The pitches have to come from Planes of the same layout as the frames bound later.
  void Describe(const Layout& l, const ptrdiff_t (&pitches)[3], int32_t host) {
    bitmap = FrameBitmap{};
    bitmap.w = l.width;
    bitmap.h = l.height;
    bitmap.depth = 32;
    bitmap.pitch = static_cast<int32_t>(pitches[0]);
    // Bytes from the end of one 32-bit row to the start of the next. For XRGB8888 this is the
    // padding: width 64 with 16 bytes of padding gives 272 - 256 = 16.
    bitmap.modulo = static_cast<int32_t>(pitches[0]) - 4 * l.width;
    // Below interface 12 the bitmap is left without its links to the layout and pixmap, so the
    // filter has only the bitmap's own fields to work from.
    if (host < 12) return;
    layout = PixmapLayout{};
    layout.w = l.width;
    layout.h = l.height;
    layout.format = l.format;
    layout.pitch = pitches[0];
    layout.pitch2 = pitches[1];
    layout.pitch3 = pitches[2];
    pixmap = Pixmap{};
    pixmap.w = l.width;
    pixmap.h = l.height;
    pixmap.format = l.format;
    pixmap.pitch = pitches[0];
    pixmap.pitch2 = pitches[1];
    pixmap.pitch3 = pitches[2];
    bitmap.layout = &layout;
    bitmap.pixmap = &pixmap;
  }
  // Needs Describe to have run, since only the data pointers change here. The records keep
  // pointing into the frame, so it must outlive the call to the filter.
  void Bind(Planes& planes, int32_t host) {
    bitmap.data = reinterpret_cast<uint32_t*>(planes.Row(0, 0));
    if (host < 12) return;
    pixmap.data = planes.Row(0, 0);
    // Formats with one plane leave the second and third pointers as Describe set them.
    if (planes.count() == 3) {
      pixmap.data2 = planes.Row(1, 0);
      pixmap.data3 = planes.Row(2, 0);
    }
  }
};

// One filter object with its activation, run on frames of one layout.
class Bench {
 public:
  // The interface version and the processor answers are set before the filter is created, so its
  // constructor and Init already see this bench's host. Init comes last, after the activation and
  // host functions are attached. Without a cpu argument the bench uses SSE2 with MMX.
  Bench(int32_t host, const Layout& layout, const Cpu& cpu = kCpus[4])
      : host_(host), layout_(layout) {
    SetHostApiVersionForTesting(host);
    cpuFlags = cpu.flags;
    mmxEnabled = cpu.mmx;
    filter = std::make_unique<TOVRA_Deinterlace>();
    activation_.source = &source_.bitmap;
    activation_.destination = &destination_.bitmap;
    filter->activation = &activation_;
    filter->hostFunctions = &kHost;
    filter->Init();
    // Built only to read its pitches. They follow from the layout alone, so they also fit the
    // frames the tests create later.
    const Planes shape(layout);
    const ptrdiff_t pitches[3] = {shape.pitch(0), shape.count() == 3 ? shape.pitch(1) : 0,
                                  shape.count() == 3 ? shape.pitch(2) : 0};
    source_.Describe(layout, pitches, host);
    destination_.Describe(layout, pitches, host);
  }
  // End runs in the destructor's body while the activation and both sides still exist; the filter,
  // declared before them, is destroyed after them. Tests that call End themselves do not clear
  // started_, so End then runs a second time and has to cope with that.
  ~Bench() {
    if (started_) filter->End();
  }

  int32_t Describe() { return filter->DescribeOutput(); }
  // When the filter's Start throws, the lines after it are skipped: a bench that never started is
  // not ended by the destructor, and the exception goes on to StartMessage.
  void Start() {
    filter->Start();
    started_ = true;
    nextFrame_ = 0;
  }
  // Runs one frame in place, or into `destination` when given; frames are numbered from 0 after
  // every Start, as a host playing from the first frame numbers them.
  void Run(Planes& frame, Planes* destination = nullptr) {
    // Without a destination both sides are bound to the same buffer, which is how in-place methods
    // run. With one, the source frame can be checked afterwards for stray writes.
    source_.Bind(frame, host_);
    destination_.Bind(destination != nullptr ? *destination : frame, host_);
    // Both sides carry the same number, and it goes up by one for each call. File mode tests rely
    // on this to line frames up with the ranges in their file.
    source_.bitmap.frameNumber = destination_.bitmap.frameNumber = nextFrame_++;
    filter->Run();
  }
  FrameBitmap& sourceBitmap() { return source_.bitmap; }
  FrameBitmap& destinationBitmap() { return destination_.bitmap; }

  std::unique_ptr<TOVRA_Deinterlace> filter;

 private:
  int32_t host_;
  Layout layout_;
  FilterActivation activation_{};
  Side source_, destination_;
  bool started_ = false;
  int64_t nextFrame_ = 0;
};

// No value means Start accepted the settings. Only the host's own reports are caught, so an
// exception of another kind still fails the test.
std::optional<std::string> StartMessage(Bench& bench) {
  try {
    bench.Start();
  } catch (const Reported& reported) {
    return reported.message;
  }
  return std::nullopt;
}

// The frame `mode` makes of `in`, plane by plane.
std::vector<deinterlace_model::Rows> Expected(const Planes& in, uint8_t mode, const Rules& rules,
                                              bool fileMode) {
  // Copies each plane's rows out of the frame before applying the model. Callers that run in place
  // must therefore call this before Run, which overwrites the input.
  std::vector<deinterlace_model::Rows> out;
  for (int p = 0; p < in.count(); ++p) {
    deinterlace_model::Rows rows;
    for (int32_t y = 0; y < in.rows(p); ++y) rows.push_back(in.Bytes(p, y));
    out.push_back(rules.Apply(rows, mode, fileMode));
  }
  return out;
}

::testing::AssertionResult Matches(const Planes& frame,
                                   const std::vector<deinterlace_model::Rows>& expected) {
  // Stops at the first row that differs and names it. Bytes written outside the picture are looked
  // at only when the whole picture agrees, so a wrong picture is reported first.
  for (int p = 0; p < frame.count(); ++p)
    for (int32_t y = 0; y < frame.rows(p); ++y)
      if (frame.Bytes(p, y) != expected[p][y])
        return ::testing::AssertionFailure() << "plane " << p << " row " << y << " differs";
  if (!frame.OnlyPictureWritten()) return ::testing::AssertionFailure() << "wrote outside rows";
  return ::testing::AssertionSuccess();
}

struct FormatCase {
  const char* name;
  int32_t host;
  int32_t format;
};
// Tests refer to entry 1 as XRGB8888 by its index, so new entries belong after it. The legacy
// entry runs on host 11, where Side offers no pixmap, and YUYV runs on 12, the first version where
// it does.
const FormatCase kFormats[] = {
    {"legacy", 11, XRGB8888},     {"XRGB8888", 14, XRGB8888},   {"Y8", 14, Y8},
    {"UYVY", 14, UYVY},           {"YUYV", 12, YUYV},           {"YUV444", 14, YUV444Planar},
    {"YUV422", 14, YUV422Planar}, {"YUV420", 14, YUV420Planar}, {"YUV411", 14, YUV411Planar},
    {"YUV410", 14, YUV410Planar},
};

Rules RulesFor(const FormatCase& f, const Cpu& cpu) { return Rules::For(f.format, cpu); }

void SetMode(TOVRA_Deinterlace& filter, uint8_t mode) { filter.settings.mode = mode; }

// ---- Settings texts and the script method ---------------------------------------------------

TEST(DeinterlaceSettings, SettingsAndScriptLines) {
  struct Case {
    uint8_t mode;
    bool fileMode, topFieldFirst;
    const char* fileName;
    const char* settingsLine;
    const char* scriptLine;
  };
  // The field order is shown for modes 5 and 6 only, and file mode replaces the mode with the
  // path. The script line keeps the mode even in file mode and doubles each backslash, so C:\clips
  // is written as C:\\clips.
  const Case cases[] = {
      {1, false, true, "", " Mode : 1", "Config(1, 0, \"\")"},
      {4, false, false, "", " Mode : 4", "Config(4, 0, \"\")"},
      {5, false, true, "", " Mode : 5 (TFF)", "Config(5, 0, \"\")"},
      {6, false, false, "", " Mode : 6 (BFF)", "Config(6, 0, \"\")"},
      {9, false, true, "", " Mode : 9", "Config(9, 0, \"\")"},
      {6, true, true, "C:\\clips\\ranges.txt", " File mode : C:\\clips\\ranges.txt",
       "Config(6, 1, \"C:\\\\clips\\\\ranges.txt\")"},
  };
  for (const Case& c : cases) {
    TOVRA_Deinterlace filter;
    filter.settings.mode = c.mode;
    filter.settings.fileMode = c.fileMode;
    filter.settings.topFieldFirst = c.topFieldFirst;
    std::snprintf(filter.settings.fileName, kPathFieldSize, "%s", c.fileName);
    char line[400];
    filter.DescribeSettings(line, sizeof line);
    EXPECT_STREQ(line, c.settingsLine);
    filter.WriteScriptLine(line, sizeof line);
    EXPECT_STREQ(line, c.scriptLine);
  }
}

// The empty initializer comes first so that the argument holds no leftover values beside its type
// and number.
ScriptValue IntArgument(int32_t value) {
  ScriptValue v{};
  v.type = ScriptValue::Int;
  v.value.i = value;
  return v;
}

TEST(DeinterlaceSettings, ConfigTakesLowBitsAFlagAndAtMost254Characters) {
  std::string path(300, 'p');
  char* text = path.data();
  // 0x105 is 261, whose low eight bits give mode 5, and -3 switches file mode on because it is not
  // zero.
  ScriptValue arguments[3] = {IntArgument(0x105), IntArgument(-3), {}};
  arguments[2].type = ScriptValue::String;
  // A string argument holds the address of a char pointer, so both the pointer and the text behind
  // it have to live until Config returns.
  arguments[2].value.s = &text;
  TOVRA_Deinterlace filter;
  // Set away from its default of true, so the check below would notice if Config put the default
  // back.
  filter.settings.topFieldFirst = false;
  filter.settings.discardBottom = false;
  filter.Config(arguments, 3);
  EXPECT_EQ(filter.settings.mode, 5);
  EXPECT_TRUE(filter.settings.fileMode);
  EXPECT_EQ(std::string(filter.settings.fileName), std::string(254, 'p'));
  EXPECT_FALSE(filter.settings.topFieldFirst);  // not part of the script line
  EXPECT_FALSE(filter.settings.discardBottom);
}

// The field order does not travel with the script line: a new instance keeps its default.
TEST(DeinterlaceSettings, ScriptLineRoundTripResetsFieldOrder) {
  // The field order is changed here but is absent from the line this filter writes, so a filter
  // configured from that line cannot learn of it.
  TOVRA_Deinterlace first;
  first.settings.mode = 6;
  first.settings.topFieldFirst = false;
  char line[100];
  first.WriteScriptLine(line, sizeof line);
  EXPECT_STREQ(line, "Config(6, 0, \"\")");
  std::string empty;
  char* text = empty.data();
  ScriptValue arguments[3] = {IntArgument(6), IntArgument(0), {}};
  arguments[2].type = ScriptValue::String;
  arguments[2].value.s = &text;
  TOVRA_Deinterlace second;
  second.Config(arguments, 3);
  EXPECT_EQ(second.settings.mode, 6);
  EXPECT_TRUE(second.settings.topFieldFirst);
}

// ---- Output description ---------------------------------------------------------------------

TEST(DeinterlaceOutput, FlagsPerModeAndHost) {
  struct Case {
    int32_t host;
    uint8_t mode;
    bool fileMode;
    int32_t flags;
  };
  // File mode overrides the stored mode: modes 2 and 5 then ask for neither separate buffers nor a
  // lag. PureTransform appears from interface 14 on, and only without a lag and outside file mode.
  // Modes 0 and 7, which name no method, are described like the in-place ones.
  const Case cases[] = {
      {14, 1, false, AltFormats | PureTransform},
      {14, 2, false, AltFormats | SeparateBuffers | PureTransform},
      {14, 3, false, AltFormats | PureTransform},
      {14, 4, false, AltFormats | PureTransform},
      {14, 5, false, AltFormats | LagFlags(1)},
      {14, 6, false, AltFormats | LagFlags(1)},
      {14, 0, false, AltFormats | PureTransform},
      {14, 7, false, AltFormats | PureTransform},
      {14, 2, true, AltFormats},
      {14, 5, true, AltFormats},
      {13, 1, false, AltFormats},
      {12, 2, false, AltFormats | SeparateBuffers},
      {11, 2, false, AltFormats | SeparateBuffers},
      {9, 6, false, AltFormats | LagFlags(1)},
  };
  for (const Case& c : cases) {
    Bench bench(c.host, {XRGB8888, 16, 16});
    bench.filter->settings.mode = c.mode;
    bench.filter->settings.fileMode = c.fileMode;
    // An arbitrary value that the filter has to carry over from the source bitmap to the
    // destination.
    bench.sourceBitmap().offset = 1234;
    EXPECT_EQ(bench.Describe(), c.flags)
        << "host " << c.host << " mode " << int{c.mode} << (c.fileMode ? " file mode" : "");
    EXPECT_EQ(bench.destinationBitmap().offset, 1234u);
  }
}

TEST(DeinterlaceOutput, AcceptsTheNineFormatsFromHost12) {
  // Walks the format numbers in order, which also tries the 16-bit formats and the unhandled
  // number in between. A bench is built for the refused formats too, so the plane geometry has to
  // accept them.
  for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
    Bench bench(12, {format, 16, 16});
    const bool accepted = format >= XRGB8888 && format != UnhandledFormat12;
    EXPECT_EQ(bench.Describe() != NotSupported, accepted) << "format " << format;
  }
}

// ---- Start ----------------------------------------------------------------------------------

TEST(DeinterlaceStart, SizeMessagesInOrder) {
  struct Case {
    int32_t host, format, width, height;
    const char* message;  // null: accepted
  };
  // The minimum size is checked before the multiples: 4:1:0 at 7x12 breaks both rules and reports
  // the first. A height of 12 passes for 4:2:0 but not for 4:1:0, as 12 is a multiple of 4 and not
  // of 8. Odd widths such as 9 are accepted.
  const Case cases[] = {
      {14, XRGB8888, 8, 8, nullptr},
      {14, XRGB8888, 7, 8, "Size must be at least 8x8 !"},
      {14, XRGB8888, 8, 7, "Size must be at least 8x8 !"},
      {11, XRGB8888, 7, 100, "Size must be at least 8x8 !"},
      {14, YUV410Planar, 7, 12, "Size must be at least 8x8 !"},
      {14, YUV410Planar, 16, 12, "Vertical size must be multiple of 8 for 4:1:0 !"},
      {14, YUV410Planar, 16, 16, nullptr},
      {14, YUV420Planar, 16, 10, "Vertical size must be multiple of 4 for 4:2:0 !"},
      {14, YUV420Planar, 16, 12, nullptr},
      {14, YUYV, 16, 10, nullptr},
      {14, YUYV, 16, 9, "Vertical size must be multiple of 2 !"},
      {14, YUV422Planar, 9, 11, "Vertical size must be multiple of 2 !"},
      {11, XRGB8888, 9, 11, "Vertical size must be multiple of 2 !"},
      {14, Y8, 9, 10, nullptr},
  };
  for (const Case& c : cases) {
    Bench bench(c.host, {c.format, c.width, c.height});
    const auto message = StartMessage(bench);
    if (c.message == nullptr) {
      // The streamed message is evaluated only when the check fails, which is when there is a
      // message to read.
      EXPECT_FALSE(message) << *message;
    } else {
      EXPECT_EQ(message.value_or("accepted"), c.message)
          << "format " << c.format << " " << c.width << "x" << c.height;
    }
  }
}

TEST(DeinterlaceStart, FileModeReadsTheRangeFileWithModes0To4) {
  const std::string good = tovra::testing::UniqueTempPath("deinterlace_ranges_good.txt");
  const std::string bad = tovra::testing::UniqueTempPath("deinterlace_ranges_mode5.txt");
  // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
  // Start opens the file. Mode 5 is refused in a range although it is valid as the filter's own
  // setting.
  std::ofstream(good) << "0 10 0\n11 20 4\n";
  std::ofstream(bad) << "0 10 5\n";
  struct Case {
    std::string fileName;
    const char* message;
  };
  const Case cases[] = {
      {"", "No file selected !"}, {bad, "Incorrect mode number on line 1."}, {good, nullptr}};
  for (const Case& c : cases) {
    Bench bench(14, {Y8, 16, 16});
    bench.filter->settings.fileMode = true;
    std::snprintf(bench.filter->settings.fileName, kPathFieldSize, "%s", c.fileName.c_str());
    const auto message = StartMessage(bench);
    EXPECT_EQ(message.value_or("accepted"), c.message ? c.message : "accepted");
  }
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
}

using tovra::testing::FailingAllocator;

// Whichever allocation of Start runs out, Start frees everything it had and reports out of
// memory; the same object then starts and runs once memory suffices.
TEST(DeinterlaceStart, OutOfMemoryFreesEverythingItHad) {
  const std::string path = tovra::testing::UniqueTempPath("deinterlace_out_of_memory.txt");
  // Frame 0 is blended, frame 1 passes and frame 2 is frozen, so the three runs further down use
  // the saved frame in the file mode cases.
  std::ofstream(path) << "0 0 1\n2 3 0\n";
  struct Case {
    const char* what;
    int32_t host, format;
    uint8_t mode;
    bool fileMode;
  };
  const Case cases[] = {
      {"row buffers, three planes", 14, YUV420Planar, 2, false},
      {"row buffers and saved frame", 14, YUV422Planar, 1, true},
      {"row buffers and Yadif history", 14, YUV411Planar, 5, false},
      {"legacy bitmap, Yadif", 11, XRGB8888, 6, false},
      {"packed, saved frame", 12, YUYV, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Layout layout{c.format, 24, 16};
    Bench bench(c.host, layout);
    bench.filter->settings.mode = c.mode;
    bench.filter->settings.fileMode = c.fileMode;
    std::snprintf(bench.filter->settings.fileName, kPathFieldSize, "%s", path.c_str());
    bench.Describe();
    // Each round lets one more allocation succeed than the last, until Start gets all it asks for.
    // The bench is kept between rounds, so each Start also shows that the failed one before it
    // left the object usable.
    for (int failAt = 0; failAt < 1000; ++failAt) {
      FailingAllocator allocator(failAt);
      const auto message = StartMessage(bench);
      if (message) {
        EXPECT_EQ(*message, "out of memory") << "allocation " << failAt;
        // Start has to give back what it had already obtained before it reports, because no End
        // follows a failed Start.
        EXPECT_TRUE(FailingAllocator::held().empty()) << "allocation " << failAt;
        continue;
      }
      // Success in the first round would mean that no allocation went through the allocator, and
      // the test would have proved nothing.
      ASSERT_GT(failAt, 0) << "Start allocated nothing";
      Planes frame(layout);
      frame.FillRandom(3);
      for (int n = 0; n < 3; ++n) bench.Run(frame);
      EXPECT_FALSE(FailingAllocator::held().empty());
      // Called here and not left to the bench, so that the next line can check that nothing is
      // still held.
      bench.filter->End();
      EXPECT_TRUE(FailingAllocator::held().empty());
      break;
    }
  }
  std::filesystem::remove(path);
}

// ---- The methods on every format and processor path -----------------------------------------

TEST(DeinterlaceMethods, MatchTheRulesOnEveryFormatAndPath) {
  // Width 37 makes the Y8 rows a length that is not a multiple of 4, where the model changes its
  // rounding and its three-tap path. The heights 16 and 24 are multiples of 8, so Start accepts
  // them for every format, 4:1:0 included.
  const Layout spacings[] = {{0, 40, 16, 0, 0}, {0, 37, 16, 5, 3}, {0, 64, 24, 16, 0}};
  for (const FormatCase& f : kFormats) {
    for (const Cpu& cpu : kCpus) {
      for (Layout layout : spacings) {
        layout.format = f.format;
        for (uint8_t mode : {1, 2, 3, 4}) {
          SCOPED_TRACE(testing::Message() << f.name << ", " << cpu.name << ", mode " << int{mode}
                                          << ", width " << layout.width << " padding "
                                          << layout.padding << " misalign " << layout.misalign);
          Bench bench(f.host, layout, cpu);
          SetMode(*bench.filter, mode);
          const bool separate = (bench.Describe() & SeparateBuffers) != 0;
          bench.Start();
          Planes in(layout);
          in.FillRandom(mode * 977u + static_cast<uint32_t>(layout.width));
          // Worked out before the run, because an in-place method overwrites its input.
          const auto expected = Expected(in, mode, RulesFor(f, cpu), false);
          // The filter's own flags decide how it is run, as a host would do it. With separate
          // buffers the source must also come back unchanged.
          if (separate) {
            Planes out(layout);
            const Planes before(in);
            bench.Run(in, &out);
            EXPECT_TRUE(Matches(out, expected));
            EXPECT_TRUE(in.SamePicture(before));
          } else {
            bench.Run(in);
            EXPECT_TRUE(Matches(in, expected));
          }
        }
      }
    }
  }
}

// The three-tap blend also runs in place when the host hands the same buffer to both sides,
// and a separate destination of an in-place method receives the result too.
TEST(DeinterlaceMethods, BufferSharingDoesNotChangeTheResult) {
  for (const Cpu& cpu : {kCpus[0], kCpus[4]}) {
    for (uint8_t mode : {1, 2, 3}) {
      const Layout layout{XRGB8888, 24, 16};
      Bench bench(14, layout, cpu);
      SetMode(*bench.filter, mode);
      bench.Describe();
      bench.Start();
      Planes in(layout);
      in.FillRandom(5);
      const auto expected = Expected(in, mode, RulesFor(kFormats[1], cpu), false);
      Planes out(layout);
      const Planes copy(in);
      if (mode == 2) {
        // In place, the row above has already been overwritten when a row is filtered. The result
        // must still equal the model, which reads unfiltered rows only.
        bench.Run(in);
        EXPECT_TRUE(Matches(in, expected)) << cpu.name;
      } else {
        Planes source(copy);
        bench.Run(source, &out);
        EXPECT_TRUE(Matches(out, expected)) << cpu.name << " mode " << int{mode};
      }
    }
  }
}

TEST(DeinterlaceMethods, WorkedExamples) {
  // Bilinear on 32-bit RGB rows of 10 and 11: the rounding average gives 11, the others 10.
  for (const auto& [cpu, value] :
       {std::pair{kCpus[2], 11}, {kCpus[4], 11}, {kCpus[1], 10}, {kCpus[0], 10}}) {
    const Layout layout{XRGB8888, 8, 8};
    Bench bench(14, layout, cpu);
    // The mode is not set in this block, so it also relies on a new filter starting in the
    // bilinear mode.
    bench.Describe();
    bench.Start();
    Planes frame(layout);
    for (int32_t y = 0; y < 8; ++y) std::memset(frame.Row(0, y), y % 2 == 0 ? 10 : 11, 32);
    bench.Run(frame);
    EXPECT_EQ(frame.Row(0, 0)[0], value) << cpu.name;
    // The fourth byte of a pixel is averaged like the others, except with no processor features at
    // all, where it becomes 0.
    EXPECT_EQ(frame.Row(0, 0)[3], cpu.flags == 0 && !cpu.mmx ? 0 : value) << cpu.name;
  }
  // Three-tap on one column: a ramp stays a ramp; 0, 0, 255, 0 gives 0, 64, 128, 0.
  struct Column {
    std::vector<uint8_t> in, out;
  };
  // Each inner row is (above + 2 * row + below + 2) >> 2. Beside the 255 that is 257 >> 2 = 64, on
  // it 512 >> 2 = 128, and in the ramp's row 1 it is 18 >> 2 = 4. The first and last rows are
  // copied.
  for (const Column& c : {Column{{0, 4, 8, 12, 16, 20, 24, 28}, {0, 4, 8, 12, 16, 20, 24, 28}},
                          Column{{0, 0, 255, 0, 0, 0, 0, 0}, {0, 64, 128, 64, 0, 0, 0, 0}}}) {
    const Layout layout{Y8, 8, 8};
    Bench bench(14, layout);
    SetMode(*bench.filter, 2);
    bench.Describe();
    bench.Start();
    Planes in(layout), out(layout);
    for (int32_t y = 0; y < 8; ++y) std::memset(in.Row(0, y), c.in[y], 8);
    bench.Run(in, &out);
    for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(out.Row(0, y)[0], c.out[y]) << "row " << y;
  }
  // Interpolate discarding the top field: row 0 stays, row 2 = avg(row 1, row 3).
  {
    const Layout layout{Y8, 8, 8};
    Bench bench(14, layout, kCpus[0]);
    SetMode(*bench.filter, 3);
    bench.Describe();
    bench.Start();
    Planes frame(layout);
    // Rows hold 1, 11, 21 up to 71. Only even rows with a neighbour on both sides are rebuilt,
    // which leaves out row 0 and the odd row 7.
    for (int32_t y = 0; y < 8; ++y) std::memset(frame.Row(0, y), 10 * y + 1, 8);
    bench.Run(frame);
    EXPECT_EQ(frame.Row(0, 0)[0], 1);
    EXPECT_EQ(frame.Row(0, 2)[0], 21);
    EXPECT_EQ(frame.Row(0, 7)[0], 71);
  }
}

// Modes no method stands for leave the frame as it is.
TEST(DeinterlaceMethods, UnknownModesPassFramesUnchanged) {
  for (uint8_t mode : {0, 7, 200}) {
    const Layout layout{YUV420Planar, 16, 16};
    Bench bench(14, layout);
    SetMode(*bench.filter, mode);
    bench.Describe();
    bench.Start();
    Planes frame(layout);
    frame.FillRandom(mode);
    const Planes before(frame);
    // The same buffer goes through three times, so a change made by a later call would show up as
    // well as one made by the first.
    for (int n = 0; n < 3; ++n) bench.Run(frame);
    EXPECT_TRUE(frame.SamePicture(before)) << "mode " << int{mode};
  }
}

// ---- File mode ------------------------------------------------------------------------------

class DeinterlaceFileMode : public ::testing::Test {
 protected:
  // The path is empty when RunFile was never called, and then there is no file to remove.
  void TearDown() override {
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  // Runs `frames` frames of random pictures through a filter in file mode; answers the inputs
  // and the outputs.
  void RunFile(const std::string& text, const Layout& layout, int frames,
               const Cpu& cpu = kCpus[4]) {
    // A test may call this several times, so the file of the previous call is removed before its
    // path is replaced.
    if (!path_.empty()) std::filesystem::remove(path_);
    path_ = tovra::testing::UniqueTempPath("deinterlace_file_mode.txt");
    std::ofstream(path_) << text;
    Bench bench(14, layout, cpu);
    bench.filter->settings.fileMode = true;
    bench.filter->settings.mode = 2;  // ignored in file mode
    std::snprintf(bench.filter->settings.fileName, kPathFieldSize, "%s", path_.c_str());
    // AltFormats alone means no separate buffers and no lag, so output n belongs to input n and
    // the frames can run in place.
    ASSERT_EQ(bench.Describe(), AltFormats);
    bench.Start();
    inputs.clear();
    outputs.clear();
    for (int n = 0; n < frames; ++n) {
      inputs.push_back(std::make_unique<Planes>(layout));
      inputs.back()->FillRandom(static_cast<uint32_t>(n + 1));
      // A copy of the input that the filter then overwrites, which keeps the original for the
      // comparison.
      outputs.push_back(std::make_unique<Planes>(*inputs.back()));
      bench.Run(*outputs.back());
    }
  }
  std::vector<std::unique_ptr<Planes>> inputs, outputs;

 private:
  std::string path_;
};

TEST_F(DeinterlaceFileMode, FreezeShowsTheOutputOfTheFrameBefore) {
  const Layout layout{YUV422Planar, 20, 8};
  // The ranges are out of order in the file, and both ends of a range belong to it: frames 5 to 9
  // are blended, 10 to 20 are frozen, and the rest pass unchanged.
  RunFile("10 20 0\n5 9 1\n", layout, 24);
  const Rules rules = RulesFor({"", 14, YUV422Planar}, kCpus[4]);
  for (int n = 0; n < 24; ++n) {
    SCOPED_TRACE(n);
    if (n < 5 || n > 20) {
      EXPECT_TRUE(outputs[n]->SamePicture(*inputs[n]));
    } else if (n < 10) {
      EXPECT_TRUE(Matches(*outputs[n], Expected(*inputs[n], 1, rules, true)));
    } else {
      // The freeze repeats the blended output of frame 9, not its input.
      EXPECT_TRUE(outputs[n]->SamePicture(*outputs[9]));
    }
  }
}

// Every file method runs in place; the three-tap one with the plain routine on every path, so
// 32-bit RGB keeps its fourth byte from the middle row.
TEST_F(DeinterlaceFileMode, MethodsPerRangeInPlace) {
  for (const Cpu& cpu : {kCpus[0], kCpus[1], kCpus[4]}) {
    const Layout layout{XRGB8888, 12, 10, 4, 1};
    // One method for each of the frames 0 to 3, so frame n is expected to show mode n + 1. Frame 4
    // lies outside the ranges and passes through.
    RunFile("0 0 1\n1 1 2\n2 2 3\n3 3 4\n", layout, 5, cpu);
    const Rules rules = RulesFor(kFormats[1], cpu);
    for (int n = 0; n < 4; ++n)
      EXPECT_TRUE(
          Matches(*outputs[n], Expected(*inputs[n], static_cast<uint8_t>(n + 1), rules, true)))
          << cpu.name << " frame " << n;
    EXPECT_TRUE(outputs[4]->SamePicture(*inputs[4]));
  }
}

TEST_F(DeinterlaceFileMode, FreezeAtFrameZeroShowsFramesUnchanged) {
  // The first range has no earlier output to repeat. The second one repeats frame 5, which shows
  // that a frame passed through outside the ranges is saved as well.
  RunFile("0 3 0\n6 7 0\n", {Y8, 8, 8}, 9);
  for (int n : {0, 1, 2, 3, 4, 5, 8}) EXPECT_TRUE(outputs[n]->SamePicture(*inputs[n])) << n;
  for (int n : {6, 7}) EXPECT_TRUE(outputs[n]->SamePicture(*outputs[5])) << n;
}

// A freeze range right after another one shows the last output of the first.
TEST_F(DeinterlaceFileMode, AdjacentFreezeRanges) {
  // Both ranges repeat frame 1, because the last output of the first range is itself that picture.
  RunFile("2 3 0\n4 5 0\n", {YUYV, 10, 8}, 7);
  for (int n : {2, 3, 4, 5}) EXPECT_TRUE(outputs[n]->SamePicture(*outputs[1])) << n;
  EXPECT_TRUE(outputs[6]->SamePicture(*inputs[6]));
}

// Every Start counts frames from 0 again, reads the file again and forgets the saved frame.
TEST(DeinterlaceFileModeRestart, StartRereadsTheFileAndCountsFromZero) {
  const std::string path = tovra::testing::UniqueTempPath("deinterlace_restart.txt");
  const Layout layout{YUV420Planar, 16, 8};
  // One bench serves all the passes, so anything the filter kept from an earlier pass would show
  // in the next.
  Bench bench(14, layout);
  bench.filter->settings.fileMode = true;
  std::snprintf(bench.filter->settings.fileName, kPathFieldSize, "%s", path.c_str());
  bench.Describe();
  const Rules rules = Rules::For(YUV420Planar, kCpus[4]);
  struct Pass {
    const char* file;
    int frames;
    // What frame n shows: -1 its input unchanged, a mode 1 to 4 that method, or 10 + m the
    // output of frame m.
    std::vector<int> shows;
  };
  // In the first pass frame 0 gets mode 4, frame 1 passes, and frames 2 and 3 show 11, the output
  // of frame 1. The second pass opens with a freeze, so a picture left over from the first would
  // be seen at once.
  const Pass passes[] = {
      {"2 3 0\n0 0 4\n", 5, {4, -1, 11, 11, -1}},
      {"0 1 0\n2 2 3\n", 4, {-1, -1, 3, -1}},  // nothing saved yet: the freeze shows input
      {"1 1 1\n2 2 0\n", 3, {-1, 1, 11}},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.file);
    // Opening the stream empties the file, so each pass leaves only its own ranges at the same
    // path.
    std::ofstream(path) << pass.file;
    bench.Start();
    std::vector<std::unique_ptr<Planes>> inputs, outputs;
    for (int n = 0; n < pass.frames; ++n) {
      inputs.push_back(std::make_unique<Planes>(layout));
      inputs.back()->FillRandom(static_cast<uint32_t>(100 + n));
      outputs.push_back(std::make_unique<Planes>(*inputs.back()));
      bench.Run(*outputs.back());
      const int shows = pass.shows[static_cast<size_t>(n)];
      if (shows < 0) {
        EXPECT_TRUE(outputs[n]->SamePicture(*inputs[n])) << "frame " << n;
      } else if (shows < 10) {
        EXPECT_TRUE(
            Matches(*outputs[n], Expected(*inputs[n], static_cast<uint8_t>(shows), rules, true)))
            << "frame " << n;
      } else {
        // Taking 10 off gives the frame whose output is repeated; 11 stands for frame 1.
        EXPECT_TRUE(outputs[n]->SamePicture(*outputs[shows - 10])) << "frame " << n;
      }
    }
    bench.filter->End();
  }
  std::filesystem::remove(path);
}

}  // namespace
