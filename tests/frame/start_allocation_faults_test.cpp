// Every registered filter, whichever allocation of its Start runs out: Start reports out of
// memory and holds nothing; once memory suffices the same instance starts, runs and ends
// holding nothing. Filters join by being in the registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "frame/module_memory.h"
#include "host/tovra_host.h"
#include "tests/soak/config_values.h"

extern "C" int VirtualdubFilterModuleInit2(void* module, const HostFunctions* hostFunctions,
                                           int32_t* version, int32_t* compatibilityVersion);
extern "C" void VirtualdubFilterModuleDeinit(void* module, const HostFunctions* hostFunctions);

namespace {

using tovra::HostedFilter;
using tovra::HostError;

const tovra::ModuleEntryPoints kLinkedEntry{&VirtualdubFilterModuleInit2,
                                            &VirtualdubFilterModuleDeinit};

// Counts the module's allocations, runs out at the chosen one (or never), keeps what is held.
class CountingAllocator {
 public:
  static constexpr int kNever = -1;
  explicit CountingAllocator(int failAt) {
    failAt_ = failAt;
    made_ = 0;
    held_.clear();
    previous_ = SetAllocatorForTesting(&kAllocator);
  }
  ~CountingAllocator() { SetAllocatorForTesting(previous_); }
  static int made() { return made_; }
  static const std::set<void*>& held() { return held_; }

 private:
  static void* AllocateOrFail(size_t bytes) {
    if (made_++ == failAt_) return nullptr;
    void* block = std::malloc(bytes);
    held_.insert(block);
    return block;
  }
  static void Release(void* block) {
    EXPECT_EQ(held_.erase(block), 1u) << "freed a block it did not hold";
    std::free(block);
  }
  static constexpr AllocatorForTesting kAllocator{&AllocateOrFail, &Release};
  static inline int failAt_ = kNever, made_ = 0;
  static inline std::set<void*> held_;
  const AllocatorForTesting* previous_;
};

// One way of starting a filter: host, format and the script call before it (empty: defaults).
struct StartSetup {
  int32_t format;
  std::string config;
};

std::string Describe(const FilterDefinition& d, int32_t host, const StartSetup& s) {
  return std::string(d.name) + " host " + std::to_string(host) + " " + tovra::FormatName(s.format) +
         " " + (s.config.empty() ? "defaults" : s.config);
}

// Builds the instance of `setup`, described for 24x16 frames; false when the format is refused
// or the settings ask for an output too large to run (huge borders).
bool Prepare(HostedFilter& filter, const StartSetup& setup) {
  if (!setup.config.empty()) filter.CallScript(setup.config);
  const tovra::StreamFormat stream{
      .format = setup.format, .width = 24, .height = 16, .frameCount = 4};
  const tovra::OutputDescription out = filter.DescribeOutput(stream);
  return out.supported && out.stream.width > 0 && out.stream.width <= 4096 &&
         out.stream.height > 0 && out.stream.height <= 4096;
}

TEST(StartAllocationFaults, EveryFilterReportsOutOfMemoryAndHoldsNothing) {
  tovra::soak::Random random(19, 0);
  const tovra::soak::ScriptFiles files(random);
  int tried = 0;
  for (int32_t version : {11, 14}) {
    tovra::Host host({.interfaceVersion = version});
    tovra::FilterModule module(host, kLinkedEntry);
    for (const FilterDefinition* definition : module.Definitions()) {
      std::vector<StartSetup> setups;
      const std::vector<int32_t> formats =
          version < 12 ? std::vector<int32_t>{XRGB8888}
                       : std::vector<int32_t>{XRGB8888,     YUYV,         UYVY,
                                              Y8,           YUV444Planar, YUV422Planar,
                                              YUV420Planar, YUV411Planar, YUV410Planar};
      const ScriptMethod* config = tovra::FindScriptMethod(definition->scriptObject, "Config");
      for (int32_t format : formats) {
        setups.push_back({format, ""});
        for (int i = 0; config != nullptr && i < 3; ++i)
          setups.push_back(
              {format, tovra::soak::RandomScriptCall(random, "Config", config->signature, files)});
      }
      for (const StartSetup& setup : setups) {
        SCOPED_TRACE(Describe(*definition, version, setup));
        HostedFilter filter(host, *definition);
        if (!Prepare(filter, setup)) continue;
        int allocations = 0;
        {
          CountingAllocator counting(CountingAllocator::kNever);
          try {
            filter.Start();
          } catch (const HostError&) {
            EXPECT_TRUE(CountingAllocator::held().empty()) << "a refused Start kept memory";
            continue;  // refused whatever memory there is
          }
          allocations = CountingAllocator::made();
          filter.End();
          EXPECT_TRUE(CountingAllocator::held().empty()) << "End kept memory";
        }
        for (int failAt = 0; failAt < allocations; ++failAt) {
          CountingAllocator failing(failAt);
          ++tried;
          try {
            filter.Start();
            ADD_FAILURE() << "started although allocation " << failAt << " ran out";
            filter.End();
          } catch (const HostError& error) {
            EXPECT_TRUE(error.outOfMemory()) << "allocation " << failAt << ": " << error.what();
            EXPECT_TRUE(CountingAllocator::held().empty()) << "allocation " << failAt;
          }
        }
        CountingAllocator enough(CountingAllocator::kNever);
        filter.Start();
        std::vector<tovra::Frame> frames;
        for (uint32_t i = 0; i < 3; ++i) {
          frames.push_back(filter.MakeSourceFrame());
          frames.back().FillRandom(i);
        }
        tovra::RunSequence(filter, frames);
        filter.End();
        EXPECT_TRUE(CountingAllocator::held().empty()) << "End after running kept memory";
      }
    }
  }
  EXPECT_GT(tried, 0) << "no filter allocates in Start";
  std::printf("start allocation faults tried: %d\n", tried);  // the figure the README quotes
}

}  // namespace
