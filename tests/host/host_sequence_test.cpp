// The host drives modules in the real host's sequence: entry, exit, free and entry again at
// load; three or four parameters calls per preparation in the real order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using Call = OutputDescription::Call;

// A filter that refuses YUYV and every format it does not know, and logs what it was asked.
struct Asked {
  int32_t format;
  // Taken from the sign of the pitch: a negative pitch means the rows are stored bottom-up.
  bool bottomUp;
  bool operator==(const Asked&) const = default;
};
// Shared by all instances, because the callbacks are plain functions; it grows until a test clears
// it.
std::vector<Asked> asked;

// The whole instance is one pointer, set to the address of its own storage, so a constructed
// instance is not all zero bytes.
int Construct(FilterActivation* activation, const HostFunctions*) {
  *static_cast<void**>(activation->instanceStorage) = activation->instanceStorage;
  return 0;
}
void Destroy(FilterActivation*, const HostFunctions*) {}
int32_t Parameters(FilterActivation* activation, const HostFunctions*) {
  const PixmapLayout& layout = *activation->source->layout;
  // Logged before the answer is chosen, so refused formats appear in the list too.
  asked.push_back({layout.format, layout.pitch < 0});
  return layout.format == YUYV || layout.format > YUV410Planar ? NotSupported : AltFormats;
}

// Written by Copy and read by the test after HostedFilter::Copy returns; it starts as true so that
// a Copy that was never called fails the check.
bool copiedIntoClearedStorage = true;
void Copy(FilterActivation*, const HostFunctions*, void* destination) {
  const auto* bytes = static_cast<const uint8_t*>(destination);
  // Must run before the pointer is stored below, since that store would overwrite the very bytes
  // being examined. It reads sizeof(void*) bytes, exactly the instanceDataSize of the definition.
  copiedIntoClearedStorage =
      std::all_of(bytes, bytes + sizeof(void*), [](uint8_t b) { return b == 0; });
  *static_cast<void**>(destination) = destination;
}

FilterDefinition AskedDefinition() {
  // Value-initialised, so the callbacks not set below, such as start and run, stay null; the tests
  // here only construct, describe and copy.
  FilterDefinition definition{};
  definition.name = "Asked v1.0.0";
  definition.instanceDataSize = sizeof(void*);
  definition.construct = &Construct;
  definition.destroy = &Destroy;
  definition.parameters = &Parameters;
  definition.copy = &Copy;
  return definition;
}

TEST(HostSequence, APreparationAsksInTheRealHostsOrder) {
  const FilterDefinition definition = AskedDefinition();
  // Each case lists the format and row order of every question and the answer to it. The first two
  // questions are the same whatever the stream: XRGB8888, then the probe with format 255, both
  // bottom-up. The third asks for the stream's own format, top-down. Only when that is refused, as
  // for YUYV, does a fourth question go back to bottom-up XRGB8888.
  const struct {
    int32_t format;
    std::vector<Asked> asked;
    std::vector<Call> answers;
  } cases[] = {
      {XRGB8888,
       {{XRGB8888, true}, {255, true}, {XRGB8888, false}},
       {{XRGB8888, AltFormats}, {255, NotSupported}, {XRGB8888, AltFormats}}},
      {YUV420Planar,
       {{XRGB8888, true}, {255, true}, {YUV420Planar, false}},
       {{XRGB8888, AltFormats}, {255, NotSupported}, {YUV420Planar, AltFormats}}},
      {YUYV,
       {{XRGB8888, true}, {255, true}, {YUYV, false}, {XRGB8888, true}},
       {{XRGB8888, AltFormats}, {255, NotSupported}, {YUYV, NotSupported}, {XRGB8888, AltFormats}}},
  };
  Host host({.interfaceVersion = 20});
  // One instance serves all the cases, so each DescribeOutput must also start afresh after the one
  // before it.
  HostedFilter filter(host, definition);
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    // Drops the questions logged for the previous case.
    asked.clear();
    const OutputDescription out =
        filter.DescribeOutput({.format = c.format, .width = 8, .height = 4});
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(out.preparation, c.answers);
    // The fallback question for YUYV is answered with AltFormats, yet the stream still counts as
    // unsupported, because its own format was refused.
    EXPECT_EQ(out.supported, c.format != YUYV);
  }
}

// Instance copies and destination frames land in storage that held something else before, as a
// real host's does: a filter that leaves bytes unwritten shows it.
TEST(HostSequence, CopiesAndDestinationFramesAreNotCleared) {
  Host host({.interfaceVersion = 20});
  const FilterDefinition definition = AskedDefinition();
  HostedFilter filter(host, definition);
  HostedFilter copy = filter.Copy();
  EXPECT_FALSE(copiedIntoClearedStorage);
  filter.DescribeOutput({.width = 8, .height = 4});
  const Frame destination = filter.MakeDestinationFrame();
  // A zero-filled frame to compare with: had the destination been handed out cleared, the two
  // would show the same picture.
  Frame zero = filter.MakeSourceFrame();
  zero.Fill(0);
  EXPECT_FALSE(destination.SamePicture(zero));
}

TEST(HostSequence, EveryFilterRefusesTheProbeAndOldHostsAskOnce) {
  for (const int32_t version : {11, 12, 14, 20}) {
    SCOPED_TRACE(version);
    Host host({.interfaceVersion = version});
    FilterModule module(host, testing::kModulePath);
    for (const FilterDefinition* definition : module.Definitions()) {
      SCOPED_TRACE(definition->name);
      HostedFilter filter(host, *definition);
      const OutputDescription out = filter.DescribeOutput({.width = 64, .height = 48});
      // A host below 12 asks a single question, without the 255 probe, and that answer is the
      // final one.
      if (version < 12) {
        EXPECT_EQ(out.preparation, (std::vector<Call>{{XRGB8888, out.flags}}));
        continue;
      }
      // Three questions and not four: each filter accepts the stream's own format, so no fallback
      // is asked. It is an ASSERT because the entries are indexed next.
      ASSERT_EQ(out.preparation.size(), 3u);
      EXPECT_EQ(out.preparation[1], (Call{255, NotSupported}));
      // The last answer is the one that counts for the whole description.
      EXPECT_EQ(out.preparation[2].flags, out.flags);
    }
  }
}

TEST(HostSequence, LoadingEntersExitsAndEntersAgain) {
  Host host({.interfaceVersion = 20});
  FilterModule module(host, testing::kModulePath);
  EXPECT_EQ(module.initResult(), 0);
  // One entry for the scan and one for use, with an exit between them that withdraws what the scan
  // registered.
  EXPECT_EQ(module.entries(), 2);
  EXPECT_TRUE(module.scanWithdrewAll());
  EXPECT_EQ(module.moduleVersion(), 14);
  // The host offered 20, but once the module has answered 14 it works at 14.
  EXPECT_EQ(host.interfaceVersion(), 14);
  const std::vector<const FilterDefinition*> definitions = module.Definitions();
  ASSERT_FALSE(definitions.empty());
  // Were the scan's registrations still in the list, it would be longer than the list of live
  // definitions.
  EXPECT_EQ(module.registrations().size(), definitions.size());
  // The second entry's filters work.
  HostedFilter filter(host, *definitions.front());
  EXPECT_TRUE(filter.DescribeOutput({.width = 16, .height = 16}).supported);
}

}  // namespace
}  // namespace tovra
