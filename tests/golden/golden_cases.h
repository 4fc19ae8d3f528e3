// The golden-hash cases: which filter runs with which script line, on which format, host
// interface, processor path, frame size and row spacing, over the same six test frames; and
// the runner that gives the CRC of every output frame. Linux and Windows run the same cases
// and compare with the one table in golden_table.inc.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "host/hosted_filter.h"
#include "host/lag_schedule.h"
#include "host/recording_prefetcher.h"
#include "tests/golden/golden_frames.h"
#include "tests/golden/module_under_test.h"

namespace golden {

inline constexpr int kSourceFrames = 6;
inline constexpr size_t kMaxOutputFrames = 8;

// The processor paths: what cpuFlags and mmxEnabled answer.
struct CpuPath {
  const char* name;
  int32_t cpuFlags;
  bool mmxEnabled;
};
inline constexpr CpuPath kCpuPaths[] = {
    {"plain", 0, false},
    {"mmx", CpuMmx, true},
    {"isse", CpuIntegerSse, true},
    {"sse2", CpuIntegerSse | CpuSse2, true},
};

// Row layouts of the host's frames: planes packed on the 16-byte grid, or padded rows off the
// grid with the picture stored bottom-up (negative pitch).
struct Spacing {
  const char* name;
  tovra::FrameSpacing spacing;
};
inline const Spacing kSpacings[] = {
    {"packed", tovra::FrameSpacing{}},
    {"offgrid", tovra::FrameSpacing{12, 4, true}},
};

// A frame-range file for the file modes: every method once, a frame outside every range, and
// a freeze on the frame before it. "{ranges}" in a script line stands for its path.
inline constexpr const char* kRangesPlaceholder = "{ranges}";
inline constexpr const char* kRangeFileText = "0 0 1\n1 1 2\n2 2 4\n+1\n2 2 3\n4 5 0\n";
// The same for the shift modes 1 to 4 (no freeze), "{shift ranges}" in a script line.
inline constexpr const char* kShiftRangesPlaceholder = "{shift ranges}";
inline constexpr const char* kShiftRangeFileText = "0 0 1\n1 1 2\n2 2 4\n+1\n2 3 3\n";

struct GoldenCase {
  std::string filter;  // definition name without its version
  std::string script;
  int32_t format;
  int32_t host;
  std::string path;
  int32_t width;
  int32_t height;
  std::string spacing;
};

struct GoldenRow {
  const char* filter;
  const char* script;
  const char* format;
  int32_t host;
  const char* path;
  int32_t width;
  int32_t height;
  const char* spacing;
  int frames;
  std::array<uint32_t, kMaxOutputFrames> crcs;
};

inline int32_t FormatCode(const std::string& name) {
  for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
    if (name == tovra::FormatName(format)) return format;
  }
  throw std::invalid_argument("unknown format " + name);
}

inline GoldenCase CaseOf(const GoldenRow& row) {
  return {row.filter, row.script, FormatCode(row.format), row.host, row.path, row.width,
          row.height, row.spacing};
}

inline std::string CaseName(const GoldenCase& c) {
  return c.filter + " " + c.script + " " + tovra::FormatName(c.format) + " host " +
         std::to_string(c.host) + " " + c.path + " " + std::to_string(c.width) + "x" +
         std::to_string(c.height) + " " + c.spacing;
}

// The picture of source frame i: filters made for repeated frames see each picture twice.
inline uint32_t SourcePicture(const std::string& filter, int i) {
  const bool doubled = filter == "Correct Frame Rate Blur" || filter == "InterlaceMotion";
  return static_cast<uint32_t>(doubled ? i / 2 : i);
}

// Every case, filter by filter.
inline std::vector<GoldenCase> GoldenCases() {
  std::vector<GoldenCase> cases;
  struct Size {
    int32_t width, height;
    const char* spacing;
  };
  auto add = [&cases](const char* filter, std::initializer_list<const char*> scripts,
                      std::initializer_list<int32_t> formats, std::initializer_list<Size> sizes,
                      bool legacyHostToo) {
    for (const char* script : scripts) {
      for (const Size& size : sizes) {
        for (int32_t format : formats) {
          for (const CpuPath& path : kCpuPaths)
            cases.push_back(
                {filter, script, format, 14, path.name, size.width, size.height, size.spacing});
        }
        if (!legacyHostToo) continue;
        for (const CpuPath& path : kCpuPaths)
          cases.push_back(
              {filter, script, XRGB8888, 11, path.name, size.width, size.height, size.spacing});
      }
    }
  };
  add("Wide Sreen", {"Config(0, 0)", "Config(5, 9)", "Config(40, 30)"}, {XRGB8888},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  add("Remove Frames", {"Config(3, 1 , 5)", "Config(0, 1 , 2)", "Config(1, 2 , 4)"},
      {XRGB8888, YUV420Planar, RGB565}, {{32, 16, "packed"}}, false);
  add("Deinterlace",
      {"Config(1, 0, \"\")", "Config(2, 0, \"\")", "Config(3, 0, \"\")", "Config(4, 0, \"\")",
       "Config(5, 0, \"\")", "Config(6, 0, \"\")", "Config(1, 1, \"{ranges}\")"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {38, 24, "offgrid"}}, true);
  add("Median",
      {"Config(1, 1, 1, 17, 11, 8, 0, 1, 0, 0, 0, 0)", "Config(2, 2, 2, 0, 5, 9, 0, 2, 1, 0, 0, 0)",
       "Config(3, 2, 1, 10, 0, 0, 1, 3, 0, 0, 1, 0)",
       "Config(2, 1, 2, 4, 0, 30, 0, 1, 1, 0, 0, 0)"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  add("Field Shift",
      {"Config(1, 0, \"\")", "Config(3, 0, \"\")", "Config(1, 1, \"{shift ranges}\")"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {38, 24, "offgrid"}}, true);
  add("Deinterlace II", {"Config(0, 0, 1)", "Config(1, 1, 2)"}, {XRGB8888, YUYV, UYVY},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  add("Smart Deinterlace", {"Config(10, 0, 1, 1, 0)", "Config(30, 1, 2, 1, 0)"}, {XRGB8888},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  // The third size is above 128 KiB in every format, where the rows are written past the cache.
  add("Correct Frame Rate Blur", {""}, {XRGB8888, YUYV, UYVY},
      {{64, 48, "packed"}, {37, 21, "offgrid"}, {368, 184, "offgrid"}}, true);
  add("InterlaceMotion", {""}, {XRGB8888, YUYV, UYVY}, {{64, 48, "packed"}, {37, 21, "offgrid"}},
      true);
  add("Chroma Shift",
      {"Config(1, 1, 7, 1, 1, 7)", "Config(1, 1, 3, 1, 0, 5)", "Config(0, 1, 7, 1, 0, 2)"},
      {XRGB8888, YUYV, UYVY, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  add("Add Border",
      {"Config(0, 0, 0, 0, 0, 0, 0)", "Config(3, 5, 7, 2, 10, 200, 77)",
       "Config(4, 1, 1, 4, 255, 0, 0)"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  add("Sat/Hue/Bright/Contr",
      {"Config(0, 0, 0, 0, 0, 0)", "Config(35, 20, -12, 18, 0, 0)",
       "Config(-40, 120, 25, 60, 0, 1)", "Config(20, 0, 10, 40, 1, 0)"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  for (const char* vhs : {"VHS I", "VHS II"})
    add(vhs, {"Config(12, 16, 1)", "Config(4, 6, 2)", "Config(30, 40, 3)"}, {XRGB8888},
        {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  // Every stage off; every stage on; the transient improvements first and in test mode.
  add("VHS III",
      {"Config(0, 0, 0, 0, 0, 0, 0, 0, 0, 327688, 917524, 6553625, 13107280, 16910340, 84084481)",
       "Config(1, 1, 1, 0, 0, 1, 0, 0, 1, 589836, 393225, 6553625, 13107280, 50595844, 84084481)",
       "Config(1, 1, 1, 1, 1, 1, 1, 1, 1, 327688, 917524, 3276810, 6553640, 33753347, 67241730)"},
      {XRGB8888, YUYV, UYVY, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar, YUV410Planar},
      {{64, 48, "packed"}, {37, 21, "offgrid"}}, true);
  // The range file read as a sequence file: a different phase on nearly every frame.
  add("IVTC Manual", {"Config(0, 1, \"{ranges}\")", "Config(1, 2, \"{ranges}\")"},
      {XRGB8888, YUYV, UYVY, Y8, YUV444Planar, YUV422Planar, YUV420Planar, YUV411Planar,
       YUV410Planar},
      {{64, 48, "packed"}, {38, 24, "offgrid"}}, true);
  // Defaults; smart deinterlacing with output filtering in stable telecine; standard with Y
  // only; manual mode on the range file read as a sequence file.
  add("IVTC",
      {"Config(1, 15, 2, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, \"\")",
       "Config(2, 15, 1, 4, 25, 1, 2, 1, 0, 0, 1, 0, 0, 1, 0, \"\")",
       "Config(1, 10, 3, 6, 20, 0, 0, 2, 0, 1, 0, 1, 1, 0, 0, \"\")",
       "Config(2, 15, 0, 4, 25, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, \"{ranges}\")"},
      {XRGB8888, YUYV, UYVY, YUV420Planar}, {{64, 48, "packed"}, {38, 24, "offgrid"}}, true);
  add("Auto YUY2",
      {"Config(0, 0, 4)", "Config(1, 1, 4)", "Config(2, 2, 4)", "Config(0, 2, 12)",
       "Config(1, 3, 4)", "Config(2, 3, 30)"},
      {YUV420Planar}, {{64, 48, "packed"}, {37, 24, "offgrid"}}, false);
  return cases;
}

// A range file of this process's own, removed when the case is done.
class RangeFile {
 public:
  explicit RangeFile(const char* text = kRangeFileText, const char* name = "ranges") {
#if defined(_WIN32)
    const long id = _getpid();
#else
    const long id = getpid();
#endif
    path_ = (std::filesystem::temp_directory_path() /
             ("tovra_golden_" + std::string(name) + "_" + std::to_string(id) + ".txt"))
                .generic_string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~RangeFile() { std::remove(path_.c_str()); }
  RangeFile(const RangeFile&) = delete;
  RangeFile& operator=(const RangeFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

template <class Table, class Key>
const auto& Lookup(const Table& table, const Key& name) {
  for (const auto& entry : table) {
    if (name == entry.name) return entry;
  }
  throw std::invalid_argument(std::string("unknown name ") + name);
}

// The CRC of every output frame of the case. Frame-selecting filters (those with the
// prefetch-with-prefetcher callback) are run the way a host runs them: each output frame is
// the source frame they name, run through the filter.
inline std::vector<uint32_t> RunGoldenCase(const GoldenCase& c) {
  const CpuPath& path = Lookup(kCpuPaths, c.path);
  const Spacing& spacing = Lookup(kSpacings, c.spacing);
  tovra::Host host(
      {.interfaceVersion = c.host, .cpuFlags = path.cpuFlags, .mmxEnabled = path.mmxEnabled});
  ModuleUnderTest module(host);
  const FilterDefinition* definition = module.Find(c.filter);
  if (definition == nullptr) throw std::runtime_error("no filter " + c.filter);

  RangeFile ranges;
  RangeFile shiftRanges(kShiftRangeFileText, "shift_ranges");
  std::string script = c.script;
  if (const size_t at = script.find(kRangesPlaceholder); at != std::string::npos)
    script.replace(at, std::string(kRangesPlaceholder).size(), ranges.path());
  if (const size_t at = script.find(kShiftRangesPlaceholder); at != std::string::npos)
    script.replace(at, std::string(kShiftRangesPlaceholder).size(), shiftRanges.path());

  tovra::HostedFilter filter(host, *definition);
  if (!script.empty()) filter.CallScript(script);  // filters without settings have no script
  const tovra::StreamFormat stream{
      .format = c.format, .width = c.width, .height = c.height, .frameCount = kSourceFrames};
  const tovra::OutputDescription out =
      filter.DescribeOutput(stream, spacing.spacing, spacing.spacing);
  if (!out.supported) throw std::runtime_error("format refused");
  filter.Start();

  std::vector<uint32_t> crcs;
  if (definition->prefetchWithPrefetcher != nullptr) {
    for (int64_t n = 0; n < out.stream.frameCount; ++n) {
      tovra::RecordingPrefetcher prefetcher;
      filter.Prefetch(n, prefetcher);
      tovra::Frame source = filter.MakeSourceFrame();
      FillGoldenFrame(source, static_cast<uint32_t>(prefetcher.calls.at(0).frame));
      if (out.separateBuffers) {
        tovra::Frame destination = filter.MakeDestinationFrame();
        filter.Run(source, destination);
        crcs.push_back(PictureCrc32(destination));
      } else {
        filter.Run(source, source);
        crcs.push_back(PictureCrc32(source));
      }
    }
  } else {
    std::vector<tovra::Frame> sources;
    for (int i = 0; i < kSourceFrames; ++i) {
      sources.push_back(filter.MakeSourceFrame());
      FillGoldenFrame(sources.back(), SourcePicture(c.filter, i));
    }
    for (const tovra::Frame& output : tovra::RunSequence(filter, sources))
      crcs.push_back(PictureCrc32(output));
  }
  filter.End();
  if (crcs.size() > kMaxOutputFrames) throw std::runtime_error("too many output frames");
  return crcs;
}

}  // namespace golden
