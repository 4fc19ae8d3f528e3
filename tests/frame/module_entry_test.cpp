// The module's entry points as linked into the tests, driven through the substitute host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/module_state.h"
#include "frame/registry.h"
#include "host/tovra_host.h"

extern "C" int VirtualdubFilterModuleInit2(void* module, const HostFunctions* hostFunctions,
                                           int32_t* version, int32_t* compatibilityVersion);
extern "C" void VirtualdubFilterModuleDeinit(void* module, const HostFunctions* hostFunctions);

namespace tovra {
namespace {

// Handed to FilterModule in the tests below, so the substitute host calls the functions linked
// into this program.
const ModuleEntryPoints kLinkedEntry{&VirtualdubFilterModuleInit2, &VirtualdubFilterModuleDeinit};

// Refuses whatever size is asked for, which makes the module's entry fail at its handle list.
void* FailingAllocation(size_t) { return nullptr; }

// Restores the module-wide state other tests rely on.
class ModuleEntry : public ::testing::Test {
 protected:
  void SetUp() override { savedVersion = HostApiVersion(); }
  // gtest runs this even after an ASSERT has left the test body early, so a failed test does not
  // leave its allocator or version behind for the next one.
  void TearDown() override {
    // A null allocator brings back working allocation; EntryAfterAFailedOneWorks depends on the
    // same call.
    SetHandleListAllocator(nullptr);
    SetHostApiVersionForTesting(savedVersion);
  }
  int32_t savedVersion = 0;
};

TEST_F(ModuleEntry, RegistersTheRegistryInOrderAndRecordsTheHostVersion) {
  // An offer of 9 lies below the module's own 14, so the module answers 14 while the version
  // recorded is 9.
  Host host({.interfaceVersion = 9});
  FilterModule module(host, kLinkedEntry);
  ASSERT_EQ(module.initResult(), 0);
  EXPECT_EQ(module.moduleVersion(), 14);
  EXPECT_EQ(module.compatibilityVersion(), 9);
  EXPECT_EQ(HostApiVersion(), 9);
  // The count is taken by walking the registry up to its first null, so the test holds for however
  // many filters are linked in.
  size_t count = 0;
  while (RegistryLookup(count) != nullptr) ++count;
  // Must stop the test on a mismatch, because the loop below indexes registrations up to count.
  ASSERT_EQ(module.registrations().size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(module.registrations()[i].definition, RegistryLookup(i));
    EXPECT_EQ(module.registrations()[i].recordSize, kFilterDefinitionRecordSize);
  }
  EXPECT_EQ(RegistryLookup(18), nullptr);
  // The cast gives the largest size_t, so the lookup has to reject a huge index as well as one
  // just past the table.
  EXPECT_EQ(RegistryLookup(static_cast<size_t>(-1)), nullptr);
  // Called explicitly, while the module object still exists, so that its unregistrations can be
  // read afterwards.
  module.Exit();
  EXPECT_EQ(module.unregistrations().size(), count);
}

// The host works at the lower of its offer and the module's answer, and so does the module.
TEST_F(ModuleEntry, TheVersionInForceIsTheLowerOfOfferAndAnswer) {
  // In force is min(offered, 14): an offer of 12 stays 12, an offer of 16 becomes 14.
  const struct {
    int32_t offered, inForce;
  } cases[] = {{9, 9}, {11, 11}, {12, 12}, {14, 14}, {16, 14}, {20, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    Host host({.interfaceVersion = c.offered});
    FilterModule module(host, kLinkedEntry);
    ASSERT_EQ(module.initResult(), 0);
    EXPECT_EQ(module.moduleVersion(), 14);
    EXPECT_EQ(HostApiVersion(), c.inForce);
    EXPECT_EQ(host.interfaceVersion(), c.inForce);
    EXPECT_EQ(host.offeredVersion(), c.offered);
  }
}

TEST_F(ModuleEntry, FailedHandleListAllocationRegistersNothing) {
  // 7 differs from the 14 offered below, so finding 7 afterwards shows that the failed entry did
  // not record the host's version.
  SetHostApiVersionForTesting(7);
  // Has to be installed before the module is built, since the constructor already runs the entry
  // point.
  SetHandleListAllocator(&FailingAllocation);
  Host host({.interfaceVersion = 14});
  FilterModule module(host, kLinkedEntry);
  EXPECT_EQ(module.initResult(), 1);
  EXPECT_TRUE(module.registrations().empty());
  EXPECT_EQ(module.moduleVersion(), -1);         // left untouched
  EXPECT_EQ(module.compatibilityVersion(), -1);  // left untouched
  EXPECT_EQ(HostApiVersion(), 7);
  module.Exit();  // exit without a successful entry does nothing
  EXPECT_TRUE(module.unregistrations().empty());
}

TEST_F(ModuleEntry, EntryAfterAFailedOneWorks) {
  SetHandleListAllocator(&FailingAllocation);
  // One host serves both attempts; the failed module is destroyed in its own block before
  // allocation is restored.
  Host host({.interfaceVersion = 12});
  { FilterModule failed(host, kLinkedEntry); }
  SetHandleListAllocator(nullptr);
  FilterModule module(host, kLinkedEntry);
  EXPECT_EQ(module.initResult(), 0);
  EXPECT_FALSE(module.registrations().empty());
  EXPECT_EQ(HostApiVersion(), 12);
}

}  // namespace
}  // namespace tovra
