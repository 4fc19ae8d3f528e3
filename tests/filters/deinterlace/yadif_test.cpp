#include "filters/deinterlace/yadif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPitchSlack = 7;  // bytes after every row that belong to nobody

// A frame in the layout the engine sees: planes in buffer order, rows `pitch` bytes apart.
class Picture {
 public:
  Picture(VideoMode mode, int32_t width, int32_t height) : mode_(mode) {
    for (int p = 0; p < PlaneCount(mode); ++p) {
      const PlaneShape shape = PlaneGeometry(mode, p, width, height);
      rowBytes_[p] = shape.rowBytes;
      rows_[p] = shape.rows;
      pitch_[p] = shape.rowBytes + kPitchSlack;
      bytes_[p].assign(static_cast<size_t>(pitch_[p]) * shape.rows, 0xEE);
    }
  }

  VideoMode mode() const { return mode_; }
  int planes() const { return PlaneCount(mode_); }
  int32_t rowBytes(int p) const { return rowBytes_[p]; }
  int32_t rows(int p) const { return rows_[p]; }
  uint8_t& at(int p, int32_t row, int32_t x) { return bytes_[p][row * pitch_[p] + x]; }
  uint8_t at(int p, int32_t row, int32_t x) const { return bytes_[p][row * pitch_[p] + x]; }
  std::vector<uint8_t> Row(int p, int32_t row) const {
    const auto begin = bytes_[p].begin() + row * pitch_[p];
    return {begin, begin + rowBytes_[p]};
  }
  bool operator==(const Picture& other) const {
    return std::equal(bytes_, bytes_ + 3, other.bytes_);
  }

  FramePlanes Planes() {
    FramePlanes result{};
    for (int p = 0; p < planes(); ++p) {
      result.data[p] = bytes_[p].data();
      result.pitch[p] = pitch_[p];
    }
    return result;
  }

 private:
  VideoMode mode_;
  int32_t rowBytes_[3] = {};
  int32_t rows_[3] = {};
  int32_t pitch_[3] = {};
  std::vector<uint8_t> bytes_[3];
};

struct Format {
  const char* name;
  VideoMode mode;
  int32_t width, height;
};

// Feeds frames to the engine as Deinterlace does, counting calls from 0.
class Engine {
 public:
  Engine(const Format& format, bool mode6, bool topFieldFirst, bool sse2)
      : options_{mode6, topFieldFirst, format.mode, &kernels_} {
    InitYadifKernels(kernels_, CpuFeatures{false, false, sse2});
    layout_.workMode = layout_.sourceMode = layout_.destinationMode = format.mode;
    layout_.source.width[0] = layout_.destination.width[0] = format.width;
    layout_.source.height[0] = layout_.destination.height[0] = format.height;
    ClearYadifHistory(history_);
    allocated_ = AllocateYadifHistory(history_, layout_);
    ResetYadifRing(history_);
  }
  ~Engine() { FreeYadifHistory(history_); }
  Engine(const Engine&) = delete;

  bool allocated() const { return allocated_; }
  const YadifHistory& history() const { return history_; }
  // What Start does between runs: the ring and the call counter start again.
  void Restart() {
    ResetYadifRing(history_);
    counter_ = 0;
  }
  // The frame as the call leaves it.
  Picture Run(const Picture& input) {
    Picture frame = input;
    RunYadif(history_, options_, frame.Planes(), layout_, counter_++ == 0);
    return frame;
  }

 private:
  YadifKernels kernels_{};
  YadifOptions options_;
  FrameLayout layout_{};
  YadifHistory history_;
  bool allocated_ = false;
  uint32_t counter_ = 0;
};

bool KeepsOddRows(bool mode6, VideoMode mode) { return mode6 != (mode == ModeLegacyRgb32); }

std::string Describe(const Format& format, bool mode6, bool topFieldFirst, bool sse2) {
  return std::string(format.name) + (mode6 ? " mode 6" : " mode 5") +
         (topFieldFirst ? " TFF" : " BFF") + (sse2 ? " SSE2" : " plain");
}

// ---------------------------------------------------------------------------------------------
// A per-pixel statement of the method, without history or ring: the output for frame n from
// frames n-1 (n itself at n = 0), n and n+1.

bool IsLuma(VideoMode mode, int32_t x) {
  return mode == ModeYUYV ? (x & 1) == 0 : (x & 1) == 1;  // only asked for packed 4:2:2
}

int32_t StepOf(VideoMode mode, int plane, int32_t x) {
  if (mode == ModeLegacyRgb32 || mode == ModeXRGB8888) return 4;
  if (mode == ModeYUYV || mode == ModeUYVY) return IsLuma(mode, x) ? 2 : 4;
  (void)plane;
  return 1;
}

// Samples left or right of the row repeat the same component of the edge pixel.
int Sample(const Picture& f, int p, int32_t row, int32_t x) {
  const int32_t n = f.rowBytes(p);
  if (x >= 0 && x < n) return f.at(p, row, x);
  const VideoMode mode = f.mode();
  const int32_t group = (x < 0 ? 0 : n - 4) + (x & 3);
  switch (mode) {
    case ModeLegacyRgb32:
    case ModeXRGB8888:
      return f.at(p, row, group);
    case ModeYUYV:
      return IsLuma(mode, x) ? f.at(p, row, x < 0 ? 0 : n - 2) : f.at(p, row, group);
    case ModeUYVY:
      return IsLuma(mode, x) ? f.at(p, row, x < 0 ? 1 : n - 1) : f.at(p, row, group);
    default:
      return f.at(p, row, x < 0 ? 0 : n - 1);
  }
}

int SpatialModel(const Picture& cur, int p, int32_t above, int32_t below, int32_t x) {
  const int32_t s = StepOf(cur.mode(), p, x);
  const int direction[5] = {0, 1, 2, -1, -2};
  int score[5];
  int mean[5];
  for (int j = 0; j < 5; ++j) {
    score[j] = 0;
    for (int o = -1; o <= 1; ++o)
      score[j] += std::abs(Sample(cur, p, above, x + (o - direction[j]) * s) -
                           Sample(cur, p, below, x + (o + direction[j]) * s));
    mean[j] = (Sample(cur, p, above, x - direction[j] * s) +
               Sample(cur, p, below, x + direction[j] * s) + 1) >>
              1;
  }
  int best = score[0], prediction = mean[0];
  if (score[1] < score[0]) {
    best = score[1], prediction = mean[1];
    if (score[2] < score[1]) best = score[2], prediction = mean[2];
  }
  if (score[3] < best) {
    prediction = mean[3];
    if (score[4] < score[3]) prediction = mean[4];
  }
  return prediction;
}

Picture ModelOutput(const std::vector<Picture>& frames, size_t n, bool mode6, bool topFieldFirst) {
  const Picture& prv = frames[n == 0 ? 0 : n - 1];
  const Picture& cur = frames[n];
  const Picture& nxt = frames[n + 1];
  const bool pairWithNext = mode6 == topFieldFirst;
  const Picture& a = pairWithNext ? cur : prv;
  const Picture& b = pairWithNext ? nxt : cur;
  const bool odd = KeepsOddRows(mode6, cur.mode());
  Picture out = nxt;
  for (int p = 0; p < cur.planes(); ++p) {
    const int32_t fieldRows = cur.rows(p) / 2;
    auto kept = [&](int32_t j) { return odd ? 2 * j + 1 : 2 * j; };
    auto rebuilt = [&](int32_t k) { return odd ? 2 * k : 2 * k + 1; };
    auto average = [&](int32_t k, int32_t x) {
      return (a.at(p, rebuilt(k), x) + b.at(p, rebuilt(k), x) + 1) >> 1;
    };
    // The mean of |f - g| over the kept rows around rebuilt row k (or the one that exists).
    auto neighbourDiff = [&](const Picture& f, const Picture& g, int32_t k, int32_t x) {
      const int32_t up = odd ? k - 1 : k, dn = odd ? k : k + 1;
      auto diff = [&](int32_t j) { return std::abs(f.at(p, kept(j), x) - g.at(p, kept(j), x)); };
      if (up < 0) return diff(dn);
      if (dn >= fieldRows) return diff(up);
      return (diff(up) + diff(dn) + 1) >> 1;
    };
    for (int32_t j = 0; j < fieldRows; ++j)
      for (int32_t x = 0; x < cur.rowBytes(p); ++x) out.at(p, kept(j), x) = cur.at(p, kept(j), x);
    for (int32_t k = 0; k < fieldRows; ++k) {
      const int32_t row = rebuilt(k);
      const bool hasAbove = row > 0, hasBelow = row + 1 < 2 * fieldRows;
      for (int32_t x = 0; x < cur.rowBytes(p); ++x) {
        int value;
        if (hasAbove && hasBelow) {
          value = SpatialModel(cur, p, row - 1, row + 1, x);
        } else {
          // The two kept rows nearest to the edge row; a plane of two rows has only one.
          const int32_t first = fieldRows < 2 ? kept(0) : odd ? 1 : 2 * fieldRows - 4;
          const int32_t second = fieldRows < 2 ? kept(0) : first + 2;
          const int mean = (cur.at(p, first, x) + cur.at(p, second, x) + 1) >> 1;
          value = (mean + nxt.at(p, row, x) + 1) >> 1;
        }
        if (k >= 1 && k <= fieldRows - 2) {
          const int d = average(k, x);
          const int up = cur.at(p, row - 1, x), dn = cur.at(p, row + 1, x);
          const int before = average(k - 1, x), after = average(k + 1, x);
          int diff = std::max({std::abs(a.at(p, row, x) - b.at(p, row, x)),
                               neighbourDiff(prv, cur, k, x), neighbourDiff(cur, nxt, k, x)});
          const int hi = std::max({d - dn, d - up, std::min(before - up, after - dn)});
          const int lo = std::min({d - dn, d - up, std::max(before - up, after - dn)});
          diff = std::max({diff, lo, -hi});
          value = std::max(std::min(value, d + diff), d - diff);
        }
        out.at(p, row, x) = static_cast<uint8_t>(value);
      }
    }
  }
  return out;
}

const Format kEveryFormat[] = {
    {"Y8", ModeY8, 37, 10},
    {"YUV444", ModeYUV444Planar, 19, 8},
    {"YUV422", ModeYUV422Planar, 35, 8},
    {"YUV420", ModeYUV420Planar, 37, 12},
    {"YUV411", ModeYUV411Planar, 41, 10},
    {"YUV410", ModeYUV410Planar, 67, 16},
    {"YUYV", ModeYUYV, 9, 8},
    {"UYVY", ModeUYVY, 10, 10},
    {"XRGB8888", ModeXRGB8888, 5, 8},
    {"legacy RGB32", ModeLegacyRgb32, 9, 10},
    // The smallest frames: 4:1:0 chroma planes of two rows (one row per field), 4:2:0 chroma of
    // four rows (no clipped row).
    {"YUV410 8 rows", ModeYUV410Planar, 8, 8},
    {"YUV410 8 rows wide", ModeYUV410Planar, 133, 8},
    {"YUV420 8 rows", ModeYUV420Planar, 8, 8},
    // Rows of several 16-byte blocks and an overlapping last one, and more rows than d is kept.
    {"Y8 wide", ModeY8, 101, 14},
    {"YUV422 wide", ModeYUV422Planar, 97, 12},
    {"YUYV wide", ModeYUYV, 29, 12},
    {"legacy RGB32 wide", ModeLegacyRgb32, 23, 12},
};

// Moving stripes with a little noise (so that the band matters), or plain noise.
std::vector<Picture> MakeClip(const Format& format, bool noise, int frames) {
  std::mt19937 random(format.width * 131 + format.height);
  std::vector<Picture> clip;
  for (int n = 0; n < frames; ++n) {
    Picture f(format.mode, format.width, format.height);
    for (int p = 0; p < f.planes(); ++p)
      for (int32_t r = 0; r < f.rows(p); ++r)
        for (int32_t x = 0; x < f.rowBytes(p); ++x)
          f.at(p, r, x) =
              noise ? static_cast<uint8_t>(random())
                    : static_cast<uint8_t>(((x * 3 + r * 5 + n * (r % 2 != 0 ? 11 : 4)) % 48) * 5 +
                                           random() % 6);
    clip.push_back(f);
  }
  return clip;
}

TEST(Yadif, EveryFormatModeFieldOrderAndPathFollowsThePerPixelStatement) {
  for (const Format& format : kEveryFormat)
    for (bool noise : {false, true})
      for (bool mode6 : {false, true})
        for (bool tff : {true, false})
          for (bool sse2 : {false, true}) {
            SCOPED_TRACE(Describe(format, mode6, tff, sse2) + (noise ? " noise" : " stripes"));
            const std::vector<Picture> clip = MakeClip(format, noise, 7);
            Engine engine(format, mode6, tff, sse2);
            ASSERT_TRUE(engine.allocated());
            EXPECT_TRUE(engine.Run(clip[0]) == clip[0]) << "the priming call wrote";
            for (size_t n = 1; n < clip.size(); ++n)
              EXPECT_TRUE(engine.Run(clip[n]) == ModelOutput(clip, n - 1, mode6, tff))
                  << "output of frame " << n - 1;
          }
}

// The ring after Start, after the priming call (two slots written) and after every later call.
TEST(Yadif, RingIndicesStartPrimeAndAdvanceModuloThree) {
  struct Ring {
    int wr, cur, prv, nxt;
  };
  const Ring expected[] = {{0, 1, 0, 2}, {2, 1, 0, 2}, {0, 2, 1, 0},
                           {1, 0, 2, 1}, {2, 1, 0, 2}, {0, 2, 1, 0}};
  const Format format{"Y8", ModeY8, 16, 8};
  const std::vector<Picture> clip = MakeClip(format, true, 5);
  for (bool mode6 : {false, true}) {
    Engine engine(format, mode6, true, false);
    for (size_t call = 0; call < std::size(expected); ++call) {
      SCOPED_TRACE("after call " + std::to_string(call) + (mode6 ? ", mode 6" : ", mode 5"));
      const YadifHistory& h = engine.history();
      EXPECT_EQ(h.wr, expected[call].wr);
      EXPECT_EQ(h.cur, expected[call].cur);
      EXPECT_EQ(h.prv, expected[call].prv);
      EXPECT_EQ(h.nxt, expected[call].nxt);
      if (call < clip.size()) engine.Run(clip[call]);
    }
  }
}

// After a restart the first call primes again and the history of the earlier run is never read.
TEST(Yadif, RestartPrimesAgainAndForgetsTheEarlierRun) {
  const Format formats[] = {{"YUV420", ModeYUV420Planar, 37, 12}, {"UYVY", ModeUYVY, 10, 10}};
  for (const Format& format : formats)
    for (bool mode6 : {false, true})
      for (bool tff : {true, false})
        for (bool sse2 : {false, true}) {
          SCOPED_TRACE(Describe(format, mode6, tff, sse2));
          Engine engine(format, mode6, tff, sse2);
          for (const Picture& frame : MakeClip(format, true, 4)) engine.Run(frame);
          engine.Restart();
          const std::vector<Picture> clip = MakeClip(format, false, 4);
          EXPECT_TRUE(engine.Run(clip[0]) == clip[0]) << "the priming call wrote";
          for (size_t n = 1; n < clip.size(); ++n)
            EXPECT_TRUE(engine.Run(clip[n]) == ModelOutput(clip, n - 1, mode6, tff))
                << "output of frame " << n - 1;
        }
}

// ---------------------------------------------------------------------------------------------
// Hand-worked pictures: kept rows alternate 0 and 100 from one kept row to the next, rebuilt rows
// hold 90, every byte of a row alike. The rebuilt rows are then vertically smooth (90 lies
// between its neighbours), and their spatial prediction is 50.

Picture Alternating(const Format& format, bool keepOdd, int rebuiltValue, int keptDelta) {
  Picture f(format.mode, format.width, format.height);
  for (int p = 0; p < f.planes(); ++p)
    for (int32_t r = 0; r < f.rows(p); ++r) {
      const bool kept = (r % 2 == 1) == keepOdd;
      const int value = kept ? ((r / 2) % 2 == 0 ? 0 : 100) + keptDelta : rebuiltValue;
      for (int32_t x = 0; x < f.rowBytes(p); ++x) f.at(p, r, x) = static_cast<uint8_t>(value);
    }
  return f;
}

struct AlternatingCase {
  const char* name;
  struct Frame {
    int rebuiltValue, keptDelta;
  } frames[3];
  int frameCount;
  // The output checked is the last one: frame frameCount - 2.
  int clippedPairedWithNext;  // mode 6 TFF, mode 5 BFF: d and t0 from frames n and n+1
  int clippedPairedWithPrevious;
  int edge;       // mode 6 row 0, mode 5 row R-1
  int unclipped;  // mode 6 row R-2, mode 5 row 1
};

const AlternatingCase kAlternatingCases[] = {
    // A still picture comes back unchanged where the band is 0.
    {"still", {{90, 0}, {90, 0}}, 2, 90, 90, (50 + 90 + 1) >> 1, 50},
    // The rebuilt field changes in frame n+1: only the pair (n, n+1) sees it, through t0.
    {"next rebuilt field changes", {{90, 0}, {30, 0}}, 2, 50, 90, (50 + 30 + 1) >> 1, 50},
    // The kept field changes in frame n+1: t2 = 20 widens the band to [70, 110].
    {"next kept field changes", {{90, 0}, {90, 20}}, 2, 70, 70, (50 + 90 + 1) >> 1, 50},
    // Frame 1's kept field differs from frame 0's: t1 = 10 gives the band [80, 100] around
    // the prediction 60.
    {"previous kept field differs",
     {{90, 0}, {90, 10}, {90, 10}},
     3,
     80,
     80,
     (60 + 90 + 1) >> 1,
     60},
};

const Format kAlternatingFormats[] = {
    {"Y8", ModeY8, 40, 12},
    {"YUV420", ModeYUV420Planar, 36, 16},
    {"YUYV", ModeYUYV, 18, 8},
    {"XRGB8888", ModeXRGB8888, 9, 10},
    {"legacy RGB32", ModeLegacyRgb32, 9, 8},
};

TEST(Yadif, HandWorkedBandsEdgeRowsAndUnclippedRows) {
  for (const AlternatingCase& c : kAlternatingCases)
    for (const Format& format : kAlternatingFormats)
      for (bool mode6 : {false, true})
        for (bool tff : {true, false})
          for (bool sse2 : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", " + Describe(format, mode6, tff, sse2));
            const bool keepOdd = KeepsOddRows(mode6, format.mode);
            Engine engine(format, mode6, tff, sse2);
            Picture out(format.mode, format.width, format.height);
            for (int n = 0; n < c.frameCount; ++n)
              out = engine.Run(
                  Alternating(format, keepOdd, c.frames[n].rebuiltValue, c.frames[n].keptDelta));
            const Picture current =
                Alternating(format, keepOdd, c.frames[c.frameCount - 2].rebuiltValue,
                            c.frames[c.frameCount - 2].keptDelta);
            const int clipped =
                mode6 == tff ? c.clippedPairedWithNext : c.clippedPairedWithPrevious;
            for (int p = 0; p < out.planes(); ++p) {
              const int32_t rows = out.rows(p);
              const int32_t edgeRow = keepOdd ? 0 : rows - 1;
              const int32_t unclippedRow = keepOdd ? rows - 2 : 1;
              for (int32_t r = 0; r < rows; ++r) {
                const bool kept = (r % 2 == 1) == keepOdd;
                const int expected = kept                ? current.at(p, r, 0)
                                     : r == edgeRow      ? c.edge
                                     : r == unclippedRow ? c.unclipped
                                                         : clipped;
                EXPECT_EQ(out.Row(p, r), std::vector<uint8_t>(out.rowBytes(p), expected))
                    << "plane " << p << " row " << r;
              }
            }
          }
}

TEST(Yadif, FirstCallWritesNothingAndSecondCallShowsFrameZero) {
  const Format format{"YUV420", ModeYUV420Planar, 32, 8};
  for (bool sse2 : {false, true}) {
    Engine engine(format, false, true, sse2);
    const Picture frame0 = Alternating(format, false, 90, 0);
    const Picture frame1 = Alternating(format, false, 200, 40);
    EXPECT_TRUE(engine.Run(frame0) == frame0);
    const Picture out = engine.Run(frame1);
    // Mode 5 with top field first pairs frame 0 with the previous frame, which is frame 0 again.
    for (int p = 0; p < 3; ++p)
      for (int32_t r = 0; r < out.rows(p); r += 2) EXPECT_EQ(out.Row(p, r), frame0.Row(p, r));
  }
}

// ---------------------------------------------------------------------------------------------
// Spatial prediction, seen on the unclipped rebuilt row 1 of mode 5 (between rows 0 and 2). Each
// component stream gets the same one-dimensional pattern at its own position, so that a byte
// predicted from another component's neighbours shows.

struct Stream {
  int32_t first, step, count;
};

std::vector<Stream> StreamsOf(VideoMode mode, int32_t rowBytes) {
  switch (mode) {
    case ModeXRGB8888:
    case ModeLegacyRgb32:
      return {
          {0, 4, rowBytes / 4}, {1, 4, rowBytes / 4}, {2, 4, rowBytes / 4}, {3, 4, rowBytes / 4}};
    case ModeYUYV:
      return {{0, 2, rowBytes / 2}, {1, 4, rowBytes / 4}, {3, 4, rowBytes / 4}};
    case ModeUYVY:
      return {{1, 2, rowBytes / 2}, {0, 4, rowBytes / 4}, {2, 4, rowBytes / 4}};
    default:
      return {{0, 1, rowBytes}};
  }
}

struct Pattern {
  const char* name;
  // Rows above and below and the expected prediction at sample i, for a feature at c.
  int (*above)(int32_t i, int32_t c);
  int (*below)(int32_t i, int32_t c);
  int (*expected)(int32_t i, int32_t c);
};

const Pattern kPatterns[] = {
    // A vertical edge with a vertical gradient: pair 0 wins; the mean rounds up.
    {"vertical edge", [](int32_t i, int32_t c) { return i < c ? 20 : 200; },
     [](int32_t i, int32_t c) { return i < c ? 31 : 211; },
     [](int32_t i, int32_t c) { return i < c ? 26 : 206; }},
    // Edges at 45 degrees: pair 1 (down to the right) or pair 3 (down to the left) has the
    // strictly lowest score; pair 0 alone would give 110 at the two bytes next to the edge.
    {"edge down to the right", [](int32_t i, int32_t c) { return i >= c - 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i >= c + 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i >= c ? 200 : 20; }},
    {"edge down to the left", [](int32_t i, int32_t c) { return i >= c + 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i >= c - 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i >= c ? 200 : 20; }},
    {"thin line down to the right", [](int32_t i, int32_t c) { return i == c - 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i == c + 1 ? 200 : 20; },
     [](int32_t i, int32_t c) { return i == c ? 200 : 20; }},
    // A single bright byte above: at it, pairs 1 and 3 tie with pair 0 and the vertical mean
    // stays; beside it pair 1 or 3 scores 0.
    {"equal scores keep the vertical pair", [](int32_t i, int32_t c) { return i == c ? 90 : 0; },
     [](int32_t, int32_t) { return 0; }, [](int32_t i, int32_t c) { return i == c ? 45 : 0; }},
};

const Format kSpatialFormats[] = {
    {"Y8", ModeY8, 40, 8},
    {"XRGB8888", ModeXRGB8888, 10, 8},
    {"YUYV", ModeYUYV, 20, 8},
    {"UYVY", ModeUYVY, 20, 8},
};

TEST(Yadif, SpatialPredictionFollowsEdgesPerComponent) {
  for (const Pattern& pattern : kPatterns)
    for (const Format& format : kSpatialFormats)
      for (bool sse2 : {false, true}) {
        SCOPED_TRACE(std::string(pattern.name) + ", " + Describe(format, false, true, sse2));
        Picture frame(format.mode, format.width, format.height);
        Picture expected = frame;
        const std::vector<Stream> streams = StreamsOf(format.mode, frame.rowBytes(0));
        for (size_t s = 0; s < streams.size(); ++s) {
          const int32_t feature = static_cast<int32_t>(3 + s);
          for (int32_t i = 0; i < streams[s].count; ++i) {
            const int32_t x = streams[s].first + i * streams[s].step;
            for (int32_t r = 0; r < frame.rows(0); ++r)
              frame.at(0, r, x) = static_cast<uint8_t>(r == 0   ? pattern.above(i, feature)
                                                       : r == 1 ? 77
                                                                : pattern.below(i, feature));
            expected.at(0, 1, x) = static_cast<uint8_t>(pattern.expected(i, feature));
          }
        }
        Engine engine(format, false, true, sse2);
        engine.Run(frame);
        EXPECT_EQ(engine.Run(frame).Row(0, 1), expected.Row(0, 1));
      }
}

TEST(Yadif, ClearedHistoryFreesSafelyAndTooSmallPlanesAreLeftAlone) {
  YadifHistory history;
  ClearYadifHistory(history);
  FreeYadifHistory(history);
  FreeYadifHistory(history);
  // One row per plane: no field pair to rebuild from; the frame passes unchanged.
  const Format format{"Y8", ModeY8, 8, 1};
  for (bool sse2 : {false, true}) {
    Engine engine(format, true, true, sse2);
    ASSERT_TRUE(engine.allocated());
    const std::vector<Picture> clip = MakeClip(format, true, 3);
    for (const Picture& frame : clip) EXPECT_TRUE(engine.Run(frame) == frame);
  }
}

}  // namespace
