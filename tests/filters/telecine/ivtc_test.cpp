// IVTC's Start when memory runs out, on the object itself: whichever of its stores cannot be
// had, everything taken is given back before the report.
#include "filters/telecine/ivtc.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "frame/aligned_buffer.h"
#include "frame/module_state.h"
#include "host/host_context.h"
#include "tests/support/failing_allocator.h"

namespace {

// Starts the filter once with enough memory to learn how many stores it holds, then starts it
// again once per store with that allocation refused. The fake host's reports throw this type,
// which carries the message out of Start to the test. Because the same filter object is used
// throughout, End and each failed Start must leave it ready for another Start.
struct Reported {
  std::string message;
};
[[noreturn]] void ThrowError(const char* format, ...) {
  va_list values;
  va_start(values, format);
  Reported report{tovra::FormatReport(format, values)};
  va_end(values);
  throw report;
}
[[noreturn]] void ThrowOutOfMemory() { throw Reported{"out of memory"}; }
int32_t NoCpuFlags() { return 0; }
bool NoMmx() { return false; }

const HostFunctions kHost = [] {
  HostFunctions host{};
  host.mmxEnabled = &NoMmx;
  host.cpuFlags = &NoCpuFlags;
  host.reportError = &ThrowError;
  host.reportOutOfMemory = &ThrowOutOfMemory;
  return host;
}();

using tovra::testing::FailingAllocator;

TEST(IvtcStart, OutOfMemoryFreesEveryStoreItHad) {
  SetHostApiVersionForTesting(11);  // the legacy bitmap: only its plane-0 fields matter
  FrameBitmap source{}, destination{};
  for (FrameBitmap* bitmap : {&source, &destination}) {
    bitmap->w = 8;
    bitmap->h = 8;
    bitmap->pitch = 32;
  }
  FilterActivation activation{};
  activation.source = &source;
  activation.destination = &destination;
  TOVRA_IVTC filter;
  filter.activation = &activation;
  filter.hostFunctions = &kHost;
  ASSERT_TRUE(filter.Init());
  size_t stores = 0;
  {
    FailingAllocator enough(-1);
    filter.Start();
    // Has to be read between Start and End, while the stores are still held.
    stores = FailingAllocator::held().size();
    filter.End();
    EXPECT_TRUE(FailingAllocator::held().empty());
  }
  // Guards the loop below, which would pass without testing anything if the count were 0.
  ASSERT_GT(stores, size_t{10});
  for (int failAt = 0; failAt < static_cast<int>(stores); ++failAt) {
    FailingAllocator allocator(failAt);
    // Stays empty when Start returns without a report, which the comparison below then treats as a
    // failure.
    std::optional<std::string> message;
    try {
      filter.Start();
    } catch (const Reported& reported) {
      message = reported.message;
    }
    EXPECT_EQ(message, "out of memory") << failAt;
    EXPECT_TRUE(FailingAllocator::held().empty()) << failAt;
  }
  // The version is module state that outlives the filter, so 11 must not stay set for later tests.
  SetHostApiVersionForTesting(0);
}

}  // namespace
