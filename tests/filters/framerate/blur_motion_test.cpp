// Correct Frame Rate Blur through the substitute host: which frame each output shows, the
// sampled comparison, the rounding of every processor path under its width and pitch
// conditions, formats and host versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filters/framerate/blur_motion_kernels.h"
#include "tests/host/loaded_module.h"

namespace {

using tovra::Frame;
using tovra::FrameSpacing;
using tovra::HostedFilter;
using tovra::StreamFormat;

// The module is constructed from the host, so `host` must stay declared before `module`: members
// are built in that order and destroyed in reverse, which keeps the host alive for as long as the
// module.
struct Loaded {
  explicit Loaded(int32_t version, int32_t cpuFlags = 0, bool mmx = false)
      : host({.interfaceVersion = version, .cpuFlags = cpuFlags, .mmxEnabled = mmx}),
        module(host, tovra::testing::kModulePath) {}
  // Each call makes a separate filter instance in the same loaded module, so a test can set a
  // fresh instance beside one that already has history.
  HostedFilter Make() { return HostedFilter(host, *module.Find("Correct Frame Rate Blur")); }
  tovra::Host host;
  tovra::FilterModule module;
};

// The average of two frames byte by byte, rounding down (the plain packed rule).
Frame AverageDown(const Frame& a, const Frame& b) {
  // Copying `a` gives the output its format and size; only plane 0 is then rewritten, which is
  // enough for RGB and packed frames. The sum is formed in int, so 255 + 255 does not wrap: 10 and
  // 13 give 23 >> 1 = 11.
  Frame out = a;
  const tovra::PlaneSize size = a.planeSize(0);
  for (int32_t y = 0; y < size.rows; ++y)
    for (int32_t x = 0; x < size.rowBytes; ++x)
      out.At(0, x, y) = static_cast<uint8_t>((a.At(0, x, y) + b.At(0, x, y)) >> 1);
  return out;
}

// No processor flags are set here, so the plain path runs and AverageDown is the right model.
// Source and destination rows are padded differently and the source is bottom-up, so code that
// mixed up the two pitches would give a wrong picture or damage the padding.
TEST(BlurMotion, AveragesOnlyTheLastRepeatWithTheNewFrame) {
  struct Case {
    const char* what;
    std::vector<int> sources;   // distinct pictures by index
    std::vector<int> expected;  // picture index per output, or -10 * a - b for avg(a, b)
  };
  // In "A B B C" output 1 is still plain B, because the frame after it is another B. Output 2 is
  // the last B before C and becomes avg(C, B), written -21.
  const Case cases[] = {
      {"A B B C", {0, 1, 1, 2}, {0, 1, -21, 2}},
      {"A B B B C", {0, 1, 1, 1, 2}, {0, 1, 1, -21, 2}},
      {"A A B", {0, 0, 1}, {0, -10, 1}},
      {"A B C", {0, 1, 2}, {0, 1, 2}},
      {"A", {0}, {0}},
  };
  for (int32_t format : {YUYV, UYVY}) {
    for (int32_t version : {12, 14}) {
      Loaded loaded(version);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.what << " " << tovra::FormatName(format) << " host " << version);
        HostedFilter filter = loaded.Make();
        const auto out = filter.DescribeOutput(
            StreamFormat{.format = format, .width = 9, .height = 6},
            FrameSpacing{.padding = 4, .bottomUp = true}, FrameSpacing{.padding = 8});
        ASSERT_EQ(out.lag, 1);
        filter.Start();
        std::vector<Frame> pictures;
        for (int i = 0; i < 3; ++i) {
          pictures.push_back(filter.MakeSourceFrame());
          pictures.back().FillRandom(static_cast<uint32_t>(10 + i));
        }
        std::vector<Frame> sources;
        // A repeat is a separate copy with equal bytes, so the filter has to recognise it by
        // content.
        for (int index : c.sources) sources.push_back(pictures[static_cast<size_t>(index)]);
        const std::vector<Frame> outputs = tovra::RunSequence(filter, sources);
        ASSERT_EQ(outputs.size(), c.expected.size());
        for (size_t i = 0; i < outputs.size(); ++i) {
          // Negative entries are split by decimal digits: -21 gives 21 / 10 = 2 and 21 % 10 = 1,
          // the average of pictures 2 and 1. This works only while picture indices stay below 10.
          const int e = c.expected[i];
          const Frame want = e >= 0 ? pictures[static_cast<size_t>(e)]
                                    : AverageDown(pictures[static_cast<size_t>(-e / 10)],
                                                  pictures[static_cast<size_t>(-e % 10)]);
          EXPECT_TRUE(outputs[i].SamePicture(want)) << "output " << i;
          EXPECT_TRUE(outputs[i].GuardsIntact());
          EXPECT_TRUE(outputs[i].PaddingIntact());
        }
        filter.End();
      }
    }
  }
}

// Frames that differ only off the sampled grid count as repeats.
TEST(BlurMotion, ComparesOnlyEveryFourthGroupOfEveryFourthRow) {
  struct Case {
    const char* what;
    int32_t byte, row;  // the one byte that differs between the two frames
    bool repeat;
  };
  // A group is four bytes, one pixel in this format. At width 9 and height 9 the sampled groups
  // are 0, 4 and 8 of rows 0, 4 and 8; byte 33 belongs to group 33 / 4 = 8, byte 15 to group 3.
  const Case cases[] = {
      {"row 1", 0, 1, true},
      {"group 1 of row 0", 4, 0, true},
      {"group 3 of row 8", 15, 8, true},
      {"group 4 of row 4", 16, 4, false},
      {"fourth byte of group 0", 3, 0, false},
      {"group 8 of row 8", 33, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(14);
    HostedFilter filter = loaded.Make();
    filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 9, .height = 9});
    filter.Start();
    Frame a = filter.MakeSourceFrame(), b = a, c2 = a;
    // The third frame has to be far from 40. When B passes for a repeat, its colour bytes come out
    // as (100 + 40) >> 1 = 70, so output 1 cannot be mistaken for B.
    a.Fill(40);
    b.Fill(40);
    b.At(0, c.byte, c.row) = 41;
    c2.Fill(100);
    // A B C: when B repeats A, B is shown as the average of the new C and B.
    const std::vector<Frame> outputs = tovra::RunSequence(filter, {a, b, c2});
    EXPECT_EQ(outputs[1].SamePicture(b), !c.repeat);
  }
}

// The bytes 10 and 13 have an odd sum, 23, so the result tells the paths apart: 11 for rounding
// down, 12 for rounding up. A fourth byte of 13 shows that the plain RGB path left the kept byte
// alone.
TEST(BlurMotion, EachPathRoundsItsWayUnderItsConditions) {
  struct Case {
    const char* what;
    int32_t version, cpuFlags;
    bool mmx;
    int32_t format, width, padding;
    uint8_t colour, fourth;  // the averaged bytes of 10 (new frame) and 13 (kept frame)
    int32_t height = 5;
  };
  // The SSE2-alone rows turn on 16-byte blocks. XRGB8888 at width 8 has 32 bytes and qualifies; at
  // width 6 it has 24 and falls back to the plain result. Packed widths 8 and 12 have 16 and 24
  // bytes and split the same way. With integer SSE present, width 7 with padding still rounds up.
  const Case cases[] = {
      {"plain RGB keeps the kept fourth byte", 14, 0, false, XRGB8888, 8, 0, 11, 13},
      {"plain packed", 14, 0, false, YUYV, 8, 0, 11, 11},
      {"MMX", 14, CpuMmx, true, XRGB8888, 8, 0, 11, 11},
      {"integer SSE, odd width", 14, CpuIntegerSse, false, XRGB8888, 7, 4, 12, 12},
      {"integer SSE packed", 14, CpuIntegerSse, true, UYVY, 6, 0, 12, 12},
      {"SSE2, width 720", 14, CpuIntegerSse | CpuSse2, true, XRGB8888, 720, 0, 12, 12},
      {"SSE2, a frame larger than the cache", 14, CpuIntegerSse | CpuSse2, true, YUYV, 720, 4, 12,
       12, 200},
      {"SSE2 alone", 14, CpuSse2, false, XRGB8888, 8, 0, 12, 12},
      {"SSE2 alone, width not a multiple of 4", 14, CpuSse2, false, XRGB8888, 6, 0, 11, 13},
      {"SSE2 alone, packed width 8", 14, CpuSse2, false, YUYV, 8, 0, 12, 12},
      {"SSE2 alone, packed width 12", 14, CpuSse2, false, YUYV, 12, 0, 11, 11},
      {"SSE2 alone, pitch off the blocks", 14, CpuSse2, false, XRGB8888, 8, 4, 11, 13},
      {"SSE2 alone with MMX, pitch off the blocks", 14, CpuSse2, true, XRGB8888, 8, 4, 11, 11},
      {"SSE2 on the legacy bitmap", 11, CpuSse2, false, XRGB8888, 8, 0, 12, 12},
      {"plain on the legacy bitmap", 9, 0, false, XRGB8888, 5, 0, 11, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded(c.version, c.cpuFlags, c.mmx);
    HostedFilter filter = loaded.Make();
    const FrameSpacing spacing{.padding = c.padding};
    filter.DescribeOutput(StreamFormat{.format = c.format, .width = c.width, .height = c.height},
                          spacing, spacing);
    filter.Start();
    Frame kept = filter.MakeSourceFrame(), fresh = kept;
    kept.Fill(13);
    fresh.Fill(10);
    // Output 1 is the last repeat before the new frame, so it is the averaged one; output 0 must
    // still be the untouched kept frame.
    const std::vector<Frame> outputs = tovra::RunSequence(filter, {kept, kept, fresh});
    EXPECT_TRUE(outputs[0].SamePicture(kept));
    const Frame& averaged = outputs[1];
    const tovra::PlaneSize size = averaged.planeSize(0);
    // The result is gathered in one flag, so a wrong path reports a single failure with sample
    // bytes and not one for each byte. In packed formats every fourth byte is an ordinary sample,
    // hence the equal `colour` and `fourth` in those rows.
    bool asExpected = true;
    for (int32_t y = 0; y < size.rows; ++y)
      for (int32_t x = 0; x < size.rowBytes; ++x)
        asExpected = asExpected && averaged.At(0, x, y) == (x % 4 == 3 ? c.fourth : c.colour);
    EXPECT_TRUE(asExpected) << "first bytes " << int{averaged.At(0, 0, 0)} << ", "
                            << int{averaged.At(0, 3, 0)};
    EXPECT_TRUE(averaged.GuardsIntact());
  }
}

// The loop steps through the format values as integers, so it covers whatever lies between the two
// named ends. A refused format must return exactly NotSupported, with no other flag beside it.
TEST(BlurMotion, AcceptsRgbAndPackedOnlyAndAlwaysLagsOneFrame) {
  for (int32_t version : {12, 14}) {
    Loaded loaded(version);
    HostedFilter filter = loaded.Make();
    for (int32_t format = XRGB1555; format <= YUV410Planar; ++format) {
      const auto out =
          filter.DescribeOutput(StreamFormat{.format = format, .width = 8, .height = 8});
      const bool accepted = format == XRGB8888 || format == UYVY || format == YUYV;
      EXPECT_EQ(out.flags, accepted ? 65541 : NotSupported) << format << " host " << version;
    }
    EXPECT_FALSE(filter.hasConfigure());
  }
  // Host 11 takes the legacy bitmap path, for which only the RGB format is tried; its flags must
  // equal those of the newer hosts.
  Loaded legacy(11);
  EXPECT_EQ(
      legacy.Make().DescribeOutput(StreamFormat{.format = XRGB8888, .width = 8, .height = 8}).flags,
      65541);
}

// Each Start forgets the frames before it: the first frame after it is only kept again.
TEST(BlurMotion, StartBeginsAgain) {
  Loaded loaded(14);
  HostedFilter filter = loaded.Make();
  filter.DescribeOutput(StreamFormat{.format = XRGB8888, .width = 8, .height = 4});
  Frame a = filter.MakeSourceFrame(), b = a;
  a.FillRandom(1);
  b.FillRandom(2);
  filter.Start();
  const std::vector<Frame> first = tovra::RunSequence(filter, {a, a, b});
  filter.End();
  filter.Start();
  // The first run ends with `b` as the latest frame. If that survived Start, the first `a` would
  // be compared with it, where a fresh start only keeps `a`.
  const std::vector<Frame> again = tovra::RunSequence(filter, {a, a, b});
  filter.End();
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(again[i].SamePicture(first[i])) << i;
}

}  // namespace

namespace {

// A host that seeks: each output frame is requested on its own, out of order and back to 0.
// After a jump the host runs the frame before the requested output (the lag) first; each
// output equals the one a sequential run from the frame jumped to gives.
TEST(BlurMotion, OutputsAfterASeekEqualASequentialRunFromThere) {
  Loaded loaded(14, CpuIntegerSse | CpuSse2, true);
  const StreamFormat stream{.format = YUYV, .width = 16, .height = 8};
  HostedFilter filter = loaded.Make();
  filter.DescribeOutput(stream);
  filter.Start();
  std::vector<Frame> pictures;
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(filter.MakeSourceFrame());
    pictures.back().FillRandom(static_cast<uint32_t>(i + 20));
  }
  std::vector<Frame> sources;
  // Each picture comes twice, so a run from 0 averages at outputs 1, 3 and 5. A jump changes that:
  // started at 3, the filter sees picture 1 once and then picture 2, so output 3 is plain picture
  // 1 and not avg(2, 1).
  for (int i : {0, 0, 1, 1, 2, 2, 3, 3}) sources.push_back(pictures[static_cast<size_t>(i)]);

  // The reference comes from a new instance that has seen nothing before `first`. Its result 0
  // stands for output `first`, which is why the comparison below indexes with n - jumpedTo.
  auto sequentialFrom = [&](int64_t first) {
    HostedFilter fresh = loaded.Make();
    fresh.DescribeOutput(stream);
    fresh.Start();
    return tovra::RunSequence(fresh, std::vector<Frame>(sources.begin() + first, sources.end()));
  };
  // With -2 here, previous + 1 is -1, which no request equals, so the first request counts as a
  // jump.
  int64_t jumpedTo = -1, previous = -2;
  for (int64_t n : {3, 4, 5, 0, 1, 2, 5, 1}) {
    SCOPED_TRACE(testing::Message() << "output " << n);
    Frame destination = filter.MakeDestinationFrame();
    if (n != previous + 1) {
      // This run only primes the history with frame n. What it writes to `destination` is replaced
      // by the next run, which delivers output n because of the lag of one.
      Frame source = sources[static_cast<size_t>(n)];
      filter.Run(source, destination, n);
      jumpedTo = n;
    }
    Frame source = sources[static_cast<size_t>(n + 1)];
    filter.Run(source, destination, n + 1);
    EXPECT_TRUE(
        destination.SamePicture(sequentialFrom(jumpedTo)[static_cast<size_t>(n - jumpedTo)]));
    previous = n;
  }
}

// One byte at a time is changed, at every position inside the rows. With 10 groups and 9 rows, 3
// groups in 3 rows are sampled, so 36 of the 360 positions must be noticed and the other 324 must
// not.
TEST(BlurMotionKernels, SampledComparisonLooksAtEveryFourthGroupOfEveryFourthRow) {
  constexpr int32_t kGroups = 10, kRows = 9;
  const ptrdiff_t pitch = 4 * kGroups + 8;
  std::vector<uint8_t> a(static_cast<size_t>(pitch * kRows), 7);
  for (int32_t y = 0; y < kRows; ++y) {
    for (int32_t byte = 0; byte < 4 * kGroups; ++byte) {
      std::vector<uint8_t> b = a;
      b[static_cast<size_t>(pitch * y + byte)] = 8;
      const bool sampled = y % 4 == 0 && (byte / 4) % 4 == 0;
      EXPECT_EQ(SampledGroupsEqual(a.data(), pitch, b.data(), pitch, kGroups, kRows), !sampled)
          << "byte " << byte << " of row " << y;
    }
  }
}

// The kernel check's rows are too short to reach the streamed routine's whole 64-byte lines at
// every position: rows of frame widths and line-crossing lengths at every place in a line.
TEST(BlurMotionKernels, EveryKeepingRoutineGivesThePlainRowsAtEveryLinePosition) {
  std::vector<CpuFeatures> paths = {{true, true, true}};
  // The AVX2 routines are added only where the processor can execute them; elsewhere their
  // instructions would stop the test.
  if (ProcessorHasAvx2()) paths.push_back({true, true, true, true});
  BlurMotionKernels plain{};
  InitBlurMotionKernels(plain, CpuFeatures{false, false, false});
  std::mt19937 random(5);
  for (const CpuFeatures& cpu : paths) {
    BlurMotionKernels kernels{};
    InitBlurMotionKernels(kernels, cpu);
    // The cached and streamed variants differ only in how they store, so all three showAndKeep
    // forms are held to the one plain routine.
    const std::pair<BlurShowKeepFn, BlurShowKeepFn> routines[] = {
        {kernels.showAndKeep, plain.showAndKeep},
        {kernels.showAndKeepCached, plain.showAndKeep},
        {kernels.showAndKeepStreamed, plain.showAndKeep},
        {kernels.averageUpAndKeepStreamed, plain.averageUpAndKeepStreamed}};
    for (const auto& [routine, plainRoutine] : routines)
      for (const size_t bytes : {size_t{63}, size_t{64}, size_t{65}, size_t{127}, size_t{129},
                                 size_t{200}, size_t{1440}, size_t{2884}})
        for (size_t at = 0; at < 64; at += 3) {
          SCOPED_TRACE(testing::Message() << bytes << " bytes at " << at);
          constexpr size_t kGuard = 64;
          // Each row lies `at` bytes (output), at + 5 (kept) and at + 9 (source) past a line.
          auto row = [&](size_t shift) {
            // The start lies at most 64 + 63 + 63 = 190 bytes in, so of the 256 extra bytes at
            // least 66 remain behind the row, enough for the rear guard.
            std::vector<uint8_t> bytesOf(bytes + 2 * kGuard + 128);
            for (uint8_t& b : bytesOf) b = static_cast<uint8_t>(random());
            const auto base = reinterpret_cast<uintptr_t>(bytesOf.data());
            // With base % 64 = 16 the middle term is 48, which brings the index to a line boundary
            // before `shift` is added. Moving the vector keeps its buffer, so the position
            // computed from `base` stays valid.
            return std::make_pair(std::move(bytesOf), kGuard + (64 - base % 64) % 64 + shift % 64);
          };
          auto [out, outAt] = row(at);
          auto [kept, keptAt] = row(at + 5);
          auto [source, sourceAt] = row(at + 9);
          // Copied before the routine runs, so both routines start from the same random bytes.
          std::vector<uint8_t> plainOut = out, plainKept = kept;
          routine(out.data() + outAt, kept.data() + keptAt, source.data() + sourceAt, bytes);
          kernels.endStreams();
          plainRoutine(plainOut.data() + outAt, plainKept.data() + keptAt, source.data() + sourceAt,
                       bytes);
          // Whole buffers are compared, guards included, so a write before or behind the row fails
          // as well as a wrong byte within it.
          EXPECT_EQ(out, plainOut);
          EXPECT_EQ(kept, plainKept);
        }
  }
}

}  // namespace
