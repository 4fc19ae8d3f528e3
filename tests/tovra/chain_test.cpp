// The chain runner's promises to the filters: lag (every input frame comes out, in order),
// frame selection (the frames before a selecting filter still see every source frame in order),
// output description in chain order, refused formats, failures named by filter.
#include "tovra/chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "host/tovra_host.h"
#include "tovra/chain_runner.h"
#include "tovra/io/frame_pool.h"

namespace tovra {
namespace {

// Frames carry a 16-bit stamp in the first two bytes of their top row.
constexpr int32_t kWidth = 4, kHeight = 2;

// Low byte first, the same order SetStamp writes: 0x0102 is stored as 02 01. The row must hold at
// least two bytes.
uint16_t StampOf(const uint8_t* row) { return static_cast<uint16_t>(row[0] | (row[1] << 8)); }
void SetStamp(uint8_t* row, uint16_t stamp) {
  row[0] = static_cast<uint8_t>(stamp);
  row[1] = static_cast<uint8_t>(stamp >> 8);
}

// A test filter defined right here: a delay line of `lag` frames that records the stamps it is
// fed; optionally it selects its source frames (output n needs source 2n + 1, half the count).
struct FakeSetup {
  int32_t lag = 0;
  bool selects = false;
  bool separate = false;  // asks for separate buffers and writes only the stamp
  // Kept in the test's own setup, not in the filter object, so it can still be read after the
  // chain has ended and is not cleared by start or end.
  std::vector<uint16_t> seen;
};

// One per activation, made by FakeConstruct and deleted by FakeDestroy. It borrows the setup and
// owns its delay line.
struct FakeObject {
  FakeSetup* setup;
  std::vector<uint16_t> history;
};

// The instance storage holds just a pointer to the object, hence the double pointer;
// FakeDefinition asks for exactly that many bytes. Valid from FakeConstruct until FakeDestroy.
FakeObject* Object(const FilterActivation* activation) {
  return *static_cast<FakeObject**>(activation->instanceStorage);
}

int FakeConstruct(FilterActivation* activation, const HostFunctions*) {
  // The setup travels in the definition's privateData, so activations of one definition share it
  // and add to the same `seen`.
  auto* setup = static_cast<FakeSetup*>(activation->definition->privateData);
  *static_cast<FakeObject**>(activation->instanceStorage) = new FakeObject{setup, {}};
  return 0;
}
void FakeDestroy(FilterActivation* activation, const HostFunctions*) { delete Object(activation); }
int32_t FakeParameters(FilterActivation* activation, const HostFunctions*) {
  FakeObject* object = Object(activation);
  FrameBitmap& destination = *activation->destination;
  destination.offset = activation->source->offset;
  // The halving drops an odd last frame and the rate is left unreduced: 9 frames at 30000/1001
  // become 4 at 30000/2002.
  if (object->setup->selects) {
    destination.frameCount /= 2;
    destination.frameRateDenominator *= 2;
  }
  return AltFormats | LagFlags(object->setup->lag) |
         (object->setup->separate ? SeparateBuffers : 0);
}
// Serves as both start and end. An old history would make the call count too high, and stamps of
// the earlier run would come out in place of the first ones of the new run.
int FakeStartOrEnd(FilterActivation* activation, const HostFunctions*) {
  Object(activation)->history.clear();
  return 0;
}
// Takes the stamp out of the source before writing, since in place both bitmaps can be the same
// memory. With lag 2 the third call has three entries and writes history[0], the first stamp; the
// two calls before it write 0xEEEE.
int FakeRun(const FilterActivation* activation, const HostFunctions*) {
  FakeObject* object = Object(activation);
  auto* row = static_cast<uint8_t*>(activation->source->pixmap->data);
  const uint16_t in = StampOf(row);
  object->setup->seen.push_back(in);
  object->history.push_back(in);
  const size_t calls = object->history.size();
  const auto lag = static_cast<size_t>(object->setup->lag);
  // What comes out of the first `lag` calls is not looked at by the host.
  SetStamp(static_cast<uint8_t*>(activation->destination->pixmap->data),
           calls > lag ? object->history[calls - 1 - lag] : 0xEEEE);
  return 0;
}
bool FakePrefetch(const FilterActivation*, const HostFunctions*, int64_t frame,
                  FramePrefetcher* prefetcher) {
  // Output 0 needs source 1 and output 1 needs source 3. As the count was halved rounding down,
  // the last request stays inside the clip: of 9 frames, output 3 asks for 7.
  prefetcher->prefetchFrame(0, 2 * frame + 1, 0);
  return true;
}

// The definition keeps pointers to the name and the setup, so both must outlive it and any chain
// built on it. Members not set here stay null or zero, among them the prefetch callback of a
// filter that does not select.
FilterDefinition FakeDefinition(FakeSetup& setup, const char* name) {
  FilterDefinition definition{};
  definition.name = name;
  definition.privateData = &setup;
  definition.instanceDataSize = sizeof(void*);
  definition.construct = &FakeConstruct;
  definition.destroy = &FakeDestroy;
  definition.parameters = &FakeParameters;
  definition.start = &FakeStartOrEnd;
  definition.end = &FakeStartOrEnd;
  definition.run = &FakeRun;
  if (setup.selects) definition.prefetchWithPrefetcher = &FakePrefetch;
  return definition;
}

StreamFormat Stream(int32_t format, int64_t frames) {
  return {.format = format,
          .width = kWidth,
          .height = kHeight,
          .frameRateNumerator = 30000,
          .frameRateDenominator = 1001,
          .frameCount = frames};
}

// The stamp is read from the picture, the origin is the source frame number the runner reports
// with it. Comparing both catches a right picture with a wrong number, and the reverse.
struct RunOutcome {
  std::vector<uint16_t> stamps;
  std::vector<int64_t> origins;
};

// Feeds `frames` stamped frames 0..frames-1, the rest of each picture `fill`, through the
// described chain. With a pool, the feed takes its frames from it and every output goes back.
RunOutcome RunStamped(FilterChain& chain, int64_t frames, int32_t format = Y8,
                      FramePool* pool = nullptr, uint8_t fill = 0,
                      const std::function<void(const Frame&)>& inspect = {}) {
  // The chain must already be described: the fed frames are given the row layout it was described
  // with.
  const FrameSpacing spacing = chain.spacing();
  int64_t next = 0;
  ChainRunner runner(
      chain,
      [&]() -> std::optional<Frame> {
        // An empty answer ends the feed; from then on the runner has to bring out what the filters
        // with lag still hold.
        if (next >= frames) return std::nullopt;
        Frame frame = TakeFrame(pool, ShapeFor(format, kWidth, kHeight, spacing));
        // Fill before the stamp, as it would overwrite it. It also replaces whatever an earlier
        // use left in a pooled frame.
        frame.Fill(fill);
        SetStamp(frame.Row(0, 0), static_cast<uint16_t>(next++));
        return frame;
      },
      {}, 0, pool);
  chain.Start();
  RunOutcome outcome;
  while (std::optional<ChainFrame> out = runner.Next()) {
    outcome.stamps.push_back(StampOf(out->frame.Row(0, 0)));
    outcome.origins.push_back(out->origin);
    // Has to come before the frame is given back, because GiveFrame is handed the frame by move.
    if (inspect) inspect(out->frame);
    GiveFrame(pool, std::move(out->frame));
  }
  chain.End();
  return outcome;
}

std::vector<uint16_t> Iota(size_t count) {
  std::vector<uint16_t> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<uint16_t>(i);
  return values;
}

TEST(ChainRunner, EveryInputFrameComesOutOfFiltersWithLagInOrder) {
  Host host;
  struct Case {
    std::vector<int32_t> lags;
    int64_t frames;
    FrameSpacing spacing;
  };
  // The list includes a chain without filters, clips no longer than the lag (7 with 2 frames, 1
  // with 1) and lags that add up along the chain, with an undelayed filter between two delayed
  // ones.
  const Case cases[] = {
      {{}, 5, {}},
      {{0}, 4, {}},
      {{1}, 1, {}},
      {{1}, 6, {.padding = 4}},
      {{2}, 3, {}},
      {{7}, 12, {.padding = 3, .misalign = 1}},
      {{7}, 2, {}},
      {{1, 2}, 9, {}},
      {{6, 0, 7}, 20, {.bottomUp = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lags " << c.lags.size() << " frames " << c.frames);
    // Sized once and not grown afterwards: each definition points at its element, and a
    // reallocation would leave those pointers dangling.
    std::vector<FakeSetup> setups(c.lags.size());
    std::vector<FilterDefinition> definitions;
    std::vector<ChainLink> links;
    for (size_t i = 0; i < c.lags.size(); ++i) {
      setups[i].lag = c.lags[i];
      definitions.push_back(FakeDefinition(setups[i], "Delay"));
    }
    // A loop of its own, because the links point into `definitions`, which may move its elements
    // while the loop above still appends.
    for (const FilterDefinition& definition : definitions) links.push_back({&definition, {}});
    FilterChain chain(host, links);
    chain.Describe(Stream(Y8, c.frames), c.spacing, false);
    const RunOutcome outcome = RunStamped(chain, c.frames);
    EXPECT_EQ(outcome.stamps, Iota(static_cast<size_t>(c.frames)));
    std::vector<int64_t> origins(static_cast<size_t>(c.frames));
    for (size_t i = 0; i < origins.size(); ++i) origins[i] = static_cast<int64_t>(i);
    EXPECT_EQ(outcome.origins, origins);
    // The first filter sees each input once, in order, then the last one again `lag` times.
    if (!setups.empty()) {
      // Each extra call pushes one held frame out. With lag 2 and 3 frames the filter is fed 0 1 2
      // 2 2, and calls 3, 4 and 5 give 0, 1 and 2.
      std::vector<uint16_t> fed = Iota(static_cast<size_t>(c.frames));
      for (int32_t i = 0; i < c.lags[0]; ++i) fed.push_back(static_cast<uint16_t>(c.frames - 1));
      EXPECT_EQ(setups[0].seen, fed);
    }
  }
}

// Reused frames hold earlier pictures; a filter with separate buffers still gets a cleared
// destination every time, so what it leaves unwritten comes out the same whatever was reused.
TEST(ChainRunner, ReusedFramesKeepOutputsAsFromNewFrames) {
  Host host;
  struct Case {
    int32_t lag;
    bool selects;
    FrameSpacing spacing;
  };
  const Case cases[] = {
      {0, false, {}},
      {2, false, {.padding = 3}},
      {1, true, {.misalign = 5}},
      {0, false, {.bottomUp = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lag " << c.lag << " selects " << c.selects);
    // This filter writes just the two stamp bytes, so the rest of its output shows what the
    // destination held beforehand. The in-place filter behind it passes that picture on unchanged
    // except for the stamp.
    FakeSetup separate{.lag = c.lag, .selects = c.selects, .separate = true, .seen = {}};
    FakeSetup inPlace;
    const FilterDefinition definitions[] = {FakeDefinition(separate, "Separate"),
                                            FakeDefinition(inPlace, "InPlace")};
    const std::vector<ChainLink> links = {{&definitions[0], {}}, {&definitions[1], {}}};
    FilterChain chain(host, links);
    const int64_t frames = 12;
    chain.Describe(Stream(Y8, frames), c.spacing, false);
    FramePool pool(4);
    int unwritten = 0;
    // The sources are filled with 0x77, so a destination that still holds an old source picture
    // shows up as nonzero bytes.
    const RunOutcome outcome = RunStamped(chain, frames, Y8, &pool, 0x77, [&](const Frame& frame) {
      // Counts the nonzero bytes outside the stamp, which is why the top row starts at x = 2.
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = y == 0 ? 2 : 0; x < kWidth; ++x) unwritten += frame.At(0, x, y) != 0;
      EXPECT_TRUE(frame.GuardsIntact());
      EXPECT_TRUE(frame.PaddingIntact());
    });
    EXPECT_EQ(unwritten, 0);
    // Of 12 frames a selecting filter gives 6, stamped 1, 3, 5 and so on up to 11; the other cases
    // give all 12, stamped 0 to 11.
    const size_t outputs = c.selects ? frames / 2 : frames;
    ASSERT_EQ(outcome.stamps.size(), outputs);
    for (size_t i = 0; i < outputs; ++i)
      EXPECT_EQ(outcome.stamps[i], c.selects ? 2 * i + 1 : i) << i;
  }
}

// The even source frames reach no output, yet they must still run through the delay: skipping them
// would leave gaps in its history and shift what it hands to the selecting filter.
TEST(ChainRunner, FiltersBeforeASelectingFilterSeeEverySourceFrameInOrder) {
  Host host;
  FakeSetup delay, selector;
  delay.lag = 1;
  selector.selects = true;
  const FilterDefinition delayDefinition = FakeDefinition(delay, "Delay");
  const FilterDefinition selectorDefinition = FakeDefinition(selector, "Select");
  FilterChain chain(host, {{&delayDefinition, {}}, {&selectorDefinition, {}}});
  chain.Describe(Stream(Y8, 9), {}, false);
  EXPECT_EQ(chain.output().frameCount, 4);
  EXPECT_EQ(chain.output().frameRateDenominator, 2002u);
  const RunOutcome outcome = RunStamped(chain, 9);
  EXPECT_EQ(outcome.stamps, (std::vector<uint16_t>{1, 3, 5, 7}));
  // Origins count frames of the source clip, not outputs, so selection shows up in them just as in
  // the stamps.
  EXPECT_EQ(outcome.origins, (std::vector<int64_t>{1, 3, 5, 7}));
  // Source frame 7 left the delay at its call 8: it has seen frames 0..8, each once.
  EXPECT_EQ(delay.seen, Iota(9));
  EXPECT_EQ(selector.seen, (std::vector<uint16_t>{1, 3, 5, 7}));
}

// Output frame n of Remove Frames, by its rule: the survivors of each period, in order.
int64_t RemoveFramesSource(int64_t n, int64_t offset, int64_t removed, int64_t period) {
  // With offset 3, removed 1 and period 5, four frames survive per period. Output 3 has q = 0 and
  // r = 3, at the offset, so it skips to source 4; output 7 has q = 1 and gives 5 + 3 + 1 = 9. The
  // period must be larger than the removed count, or the division fails.
  const int64_t keep = period - removed, q = n / keep, r = n % keep;
  return q * period + r + (r >= offset ? removed : 0);
}

TEST(ChainRunner, RemoveFramesPicksItsFramesAndRewritesRateAndCount) {
  Host host;
  FilterModule module(host, TOVRA_MODULE_PATH);
  struct Case {
    const char* config;
    int64_t offset, removed, period;
    int64_t frames, count;
    uint32_t num, den;
  };
  // The counts include a cut last period: 23 frames are four whole periods with 16 survivors plus
  // 3 frames before the offset, so 19. In the third case the ninth frame is itself a removed one,
  // so 4 remain. The rate shrinks by the kept share: 30000 * 4 / 5 = 24000.
  const Case cases[] = {
      {"Config(3, 1 , 5)", 3, 1, 5, 23, 19, 24000, 1001},
      {"Config(3, 1 , 5)", 3, 1, 5, 25, 20, 24000, 1001},
      {"Config(0, 1 , 2)", 0, 1, 2, 9, 4, 15000, 1001},
      {"Config(1, 2 , 4)", 1, 2, 4, 10, 5, 15000, 1001},
      {"Config(0, 0 , 3)", 0, 0, 3, 7, 7, 30000, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    FilterChain chain(host, {{module.Find("Remove Frames"), {{c.config, ""}}}});
    chain.Describe(Stream(YUV420Planar, c.frames), {.padding = 4}, false);
    EXPECT_EQ(chain.output().frameCount, c.count);
    EXPECT_EQ(chain.output().frameRateNumerator, c.num);
    EXPECT_EQ(chain.output().frameRateDenominator, c.den);
    const RunOutcome outcome = RunStamped(chain, c.frames, YUV420Planar);
    ASSERT_EQ(outcome.stamps.size(), static_cast<size_t>(c.count));
    for (int64_t n = 0; n < c.count; ++n)
      EXPECT_EQ(outcome.stamps[n], RemoveFramesSource(n, c.offset, c.removed, c.period)) << n;
  }
}

TEST(ChainRunner, OutputDescriptionsFollowTheChainOrder) {
  Host host;
  FilterModule module(host, TOVRA_MODULE_PATH);
  // Two Remove Frames in a row: the second sees the first one's rate and count.
  FilterChain chain(host, {{module.Find("Remove Frames"), {{"Config(3, 1 , 5)", ""}}},
                           {module.Find("Remove Frames"), {{"Config(0, 1 , 2)", ""}}}});
  chain.Describe(Stream(XRGB8888, 20), {}, false);
  ASSERT_EQ(chain.steps().size(), 2u);
  // Of 20 frames the first filter keeps four in five, 16, and the second keeps half of those, 8.
  // The rate goes the same way: 30000 to 24000 to 12000, over 1001. Were both described from the
  // source clip, the second would start from 20.
  EXPECT_EQ(chain.steps()[1].input.frameCount, 16);
  EXPECT_EQ(chain.output().frameCount, 8);
  EXPECT_EQ(chain.output().frameRateNumerator, 12000u);
  EXPECT_EQ(chain.output().frameRateDenominator, 1001u);
  const RunOutcome outcome = RunStamped(chain, 20, XRGB8888);
  // The second keeps the odd frames of the first one's output 0 1 2 4 5 6 7 9 10 11 ...
  EXPECT_EQ(outcome.stamps, (std::vector<uint16_t>{1, 4, 6, 9, 11, 14, 16, 19}));
}

TEST(ChainRunner, FiltersOfAnOldHostKeepTheRateAndCountTheyCannotSee) {
  for (const int32_t version : {9, 11, 12, 14}) {
    SCOPED_TRACE(version);
    Host host({.interfaceVersion = version});
    FilterModule module(host, TOVRA_MODULE_PATH);
    // Two filters in a row, so the second one's input is the first one's output: a rate or count
    // lost in the first step would show in both. Find needs the name as the module spells it, so
    // it stays "Wide Sreen".
    FilterChain chain(host, {{module.Find("Wide Sreen"), {{"Config(2, 2)", ""}}},
                             {module.Find("Wide Sreen"), {}}});
    chain.Describe(Stream(XRGB8888, 12), {.bottomUp = version < 12}, false);
    for (const ChainStep& step : chain.steps()) {
      EXPECT_EQ(step.output.frameRateNumerator, 30000u);
      EXPECT_EQ(step.output.frameRateDenominator, 1001u);
      EXPECT_EQ(step.output.frameCount, 12);
    }
  }
}

TEST(ChainRunner, RefusedFormatNamesTheFilterAndWhatItAccepts) {
  Host host;
  FilterModule module(host, TOVRA_MODULE_PATH);
  FilterChain chain(host, {{module.Find("Wide Sreen"), {}}});
  try {
    // With conversion not allowed, Describe must throw. The same chain is described again below,
    // so a refusal has to leave it fit for another try.
    chain.Describe(Stream(YUV420Planar, 3), {}, false);
    FAIL() << "Wide Screen took 4:2:0 frames";
  } catch (const ChainError& error) {
    EXPECT_EQ(error.filter(), "Wide Sreen v2.1.0");
    EXPECT_NE(std::string(error.what()).find("refuses yuv420p"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("accepts xrgb8888 ("), std::string::npos)
        << error.what();
  }
  // Allowed to convert, the host puts a conversion in front of the filter.
  chain.Describe(Stream(YUV420Planar, 3), {}, true);
  // The chain was built from one link; the second step is the conversion, which takes the first
  // place so that the filter itself gets XRGB8888.
  ASSERT_EQ(chain.steps().size(), 2u);
  EXPECT_TRUE(chain.steps()[0].conversion);
  EXPECT_EQ(chain.steps()[0].output.format, XRGB8888);
  EXPECT_EQ(chain.output().format, XRGB8888);
  // Gives two frames and ends at the third call. The counter runs on, so a runner that asked again
  // after the end would be given more frames and the count below would be off.
  ChainRunner runner(chain, [n = 0]() mutable -> std::optional<Frame> {
    if (n++ == 2) return std::nullopt;
    Frame frame(YUV420Planar, kWidth, kHeight);
    frame.Fill(128);
    return frame;
  });
  chain.Start();
  int frames = 0;
  while (std::optional<ChainFrame> out = runner.Next()) {
    EXPECT_EQ(out->frame.format(), XRGB8888);
    ++frames;
  }
  // The stream was described as 3 frames but the feed held 2: what comes out follows the feed, not
  // the announced count.
  EXPECT_EQ(frames, 2);
}

TEST(ChainRunner, FailuresCarryTheFilterName) {
  Host host;
  FilterModule module(host, TOVRA_MODULE_PATH);
  {
    // The text is well formed, so building and describing the chain succeed and the values are
    // refused at Start, in the filter's own words, which are compared exactly.
    FilterChain chain(host, {{module.Find("Remove Frames"), {{"Config(1, 1 , 1)", ""}}}});
    chain.Describe(Stream(Y8, 10), {}, false);
    try {
      chain.Start();
      FAIL() << "Start accepted a period of 1";
    } catch (const ChainError& error) {
      EXPECT_EQ(error.filter(), "Remove Frames v1.0.0");
      EXPECT_STREQ(error.what(), "Incorrect parameters !");
    }
  }
  try {
    // The closing bracket is missing. Config texts are read while the chain is built, so this
    // fails in the constructor with a ConfigError, before any Describe or Start.
    FilterChain chain(host, {{module.Find("Remove Frames"), {{"Config(1, 1", "x.vcf:3"}}}});
    FAIL() << "a broken call was accepted";
  } catch (const ConfigError& error) {
    EXPECT_EQ(error.filter(), "Remove Frames v1.0.0");
    // rfind from position 0 can match only at the very start, so this checks how the message
    // begins and leaves its end open. The prefix is the place that was given along with the Config
    // text.
    EXPECT_EQ(std::string(error.what()).rfind("x.vcf:3: bad Config text 'Config(1, 1'", 0), 0u)
        << error.what();
  }
}

TEST(ChainRunner, NearestAcceptedFormatKeepsChromaFirst) {
  struct Case {
    int32_t from;
    std::vector<int32_t> accepted;
    int32_t nearest;
  };
  // From 4:2:0, 4:2:2 wins because it holds all the chroma, while 4:1:0 would lose some and RGB is
  // a change of colour model. From 4:4:4, RGB beats 4:2:0 for the same reason. Y8 has no chroma to
  // lose, so the smaller 4:1:0 is near enough. YUYV to UYVY just reorders bytes.
  const Case cases[] = {
      {YUV420Planar, {XRGB8888}, XRGB8888},
      {YUV420Planar, {XRGB8888, YUV422Planar, YUV410Planar}, YUV422Planar},
      {YUYV, {UYVY, YUV420Planar, XRGB8888}, UYVY},
      {XRGB8888, {YUV420Planar, YUV444Planar}, YUV444Planar},
      {YUV444Planar, {Y8, YUV420Planar, XRGB8888}, XRGB8888},
      {Y8, {YUV410Planar, YUV444Planar}, YUV410Planar},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestAcceptedFormat(c.from, c.accepted), c.nearest);
}

}  // namespace
}  // namespace tovra
