// Loading the real module file: entry, registrations, answers, exit.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using testing::FullTableIndex;
using testing::kModulePath;

TEST(ModuleLoad, RegistersEveryDefinitionInTableOrderWithTheHostsRecordSize) {
  Host host;
  FilterModule module(host, kModulePath);
  // An ASSERT, because the registrations mean nothing if the entry failed.
  ASSERT_EQ(module.initResult(), 0);
  const auto& registrations = module.registrations();
  ASSERT_FALSE(registrations.empty());
  // Starts at -1 so that index 0 passes the first comparison. As each index must be greater than
  // the last, a repeated name fails, and so does an unknown one, whose index is -1. Gaps are fine:
  // 0, 1, 4 passes.
  int previousIndex = -1;
  for (size_t i = 0; i < registrations.size(); ++i) {
    const Registration& r = registrations[i];
    EXPECT_EQ(r.order, static_cast<int>(i));
    // The size depends on the pointer width: 104 bytes with 4-byte pointers, 208 otherwise.
    EXPECT_EQ(r.recordSize, sizeof(void*) == 4 ? 104 : 208);  // the host's record
    ASSERT_NE(r.definition, nullptr);
    ASSERT_NE(r.definition->name, nullptr);
    const int index = FullTableIndex(r.definition->name);
    EXPECT_GT(index, previousIndex) << r.definition->name << " is unknown or out of order";
    previousIndex = index;
    EXPECT_STREQ(r.definition->maker, "TOVRA");
    EXPECT_EQ(r.definition->next, nullptr);
    EXPECT_EQ(r.definition->legacyPrefetch, nullptr);
    EXPECT_NE(r.definition->scriptObject, nullptr) << r.definition->name;
  }
  // Find takes the name without its version, so "Wide Sreen" finds "Wide Sreen v2.1.0".
  EXPECT_NE(module.Find("Wide Sreen"), nullptr);
  EXPECT_NE(module.Find("Remove Frames"), nullptr);
  EXPECT_EQ(module.Find("Remove"), nullptr);  // whole names only
}

TEST(ModuleLoad, AnswersVersion14AndCompatibility9WhateverTheHost) {
  // The offers lie on both sides of 14; neither an older nor a newer host changes what the module
  // answers.
  for (int32_t version : {9, 11, 12, 13, 14, 20}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    EXPECT_EQ(module.initResult(), 0) << version;
    EXPECT_EQ(module.moduleVersion(), 14) << version;
    EXPECT_EQ(module.compatibilityVersion(), 9) << version;
  }
}

TEST(ModuleLoad, ExitWithdrawsLastFirstAndASecondExitDoesNothing) {
  Host host;
  FilterModule module(host, kModulePath);
  // Taken before the exit, as the number of withdrawals to expect.
  const size_t count = module.registrations().size();
  module.Exit();
  const auto& withdrawn = module.unregistrations();
  ASSERT_EQ(withdrawn.size(), count);
  for (size_t i = 0; i < count; ++i) {
    // Each withdrawal points at the very record that was registered, in reverse: with three
    // records, the first one withdrawn is number 2. The records stay in registrations() after the
    // exit, which keeps these pointers good.
    EXPECT_EQ(withdrawn[i], &module.registrations()[count - 1 - i]);
    EXPECT_EQ(withdrawn[i]->unregisterCount, 1);
  }
  // Definitions lists only what is still registered, unlike registrations().
  EXPECT_TRUE(module.Definitions().empty());
  module.Exit();
  EXPECT_EQ(module.unregistrations().size(), count);
}

TEST(ModuleLoad, ModuleCanBeEnteredAgainAfterExit) {
  Host host;
  size_t first = 0;
  {
    // The inner scope ends the first module before the file is loaded again. If registrations of
    // the first life survived in the module, the second count would differ.
    FilterModule module(host, kModulePath);
    first = module.registrations().size();
  }
  FilterModule again(host, kModulePath);
  EXPECT_EQ(again.initResult(), 0);
  EXPECT_EQ(again.registrations().size(), first);
}

TEST(ModuleLoad, MissingFileIsALoadingError) {
  Host host;
  try {
    // The constructor itself must throw; there is no half-loaded module to ask for its initResult.
    FilterModule module(host, std::string(kModulePath) + ".missing");
    FAIL() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.kind(), HostError::Kind::Loading);
    EXPECT_NE(std::string(error.what()).find(".missing"), std::string::npos);
  }
}

// The version the host passes is what filters go by: below 14 Remove Frames refuses to start,
// below 12 frames are not described with pixel formats.
TEST(ModuleLoad, HostVersionReachesTheFilters) {
  // Ten frames, so that a frame count changed by the filter can be told from one that was passed
  // through.
  const StreamFormat stream{.format = XRGB8888, .width = 16, .height = 8, .frameCount = 10};
  for (int32_t version : {11, 13, 14}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    const FilterDefinition* removeFrames = module.Find("Remove Frames");
    // Guards the dereference below.
    ASSERT_NE(removeFrames, nullptr);
    HostedFilter filter(host, *removeFrames);
    const OutputDescription out = filter.DescribeOutput(stream);
    // The refusal belongs to Start alone: describing the output must succeed at each of these
    // versions.
    ASSERT_TRUE(out.supported);
    if (version >= 14) {
      EXPECT_NO_THROW(filter.Start());
    } else {
      try {
        filter.Start();
        FAIL() << "started at version " << version;
      } catch (const HostError& error) {
        EXPECT_EQ(error.kind(), HostError::Kind::Reported);
        EXPECT_STREQ(error.what(), "This virtualdub version doesn't support this filter !");
      }
      // A refused start must leave the instance unstarted, so that it is not ended later.
      EXPECT_FALSE(filter.started());
    }
    // Frame count and rate exist only from 12: an older host's record never sees them change.
    if (version < 12) {
      // Below 12 the bitmap has no layout, the record in which a filter would find the pixel
      // format.
      EXPECT_EQ(filter.destination().bitmap.layout, nullptr);
      EXPECT_EQ(out.stream.frameCount, 0);
    } else {
      // Remove Frames shortens the ten frames to eight, which shows that its change came back
      // through the destination record.
      EXPECT_EQ(out.stream.frameCount, 8);
    }
  }
}

TEST(ModuleLoad, PureTransformFlagOnlyFromHost14) {
  const StreamFormat stream{.format = XRGB8888, .width = 16, .height = 8};
  for (int32_t version : {12, 13, 14}) {
    Host host({.interfaceVersion = version});
    FilterModule module(host, kModulePath);
    HostedFilter filter(host, *module.Find("Wide Sreen"));
    const int32_t flags = filter.DescribeOutput(stream).flags;
    // Both sides are truth values: the flag has to be absent at 12 and 13 and present at 14.
    EXPECT_EQ((flags & PureTransform) != 0, version >= 14) << version;
  }
}

}  // namespace
}  // namespace tovra
