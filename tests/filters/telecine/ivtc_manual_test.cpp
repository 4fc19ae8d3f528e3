// IVTC Manual's Start when memory runs out, on the object itself: whichever of the nine frame
// stores cannot be had, everything taken is given back before the report.
#include "filters/telecine/ivtc_manual.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "frame/aligned_buffer.h"
#include "frame/module_state.h"
#include "host/host_context.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/temp_path.h"

namespace {

// Runs the filter's Start against a fake host whose two error reports throw this type, so a report
// leaves Start as an exception the test can catch. A FailingAllocator picks which allocation
// fails, and its list of held buffers shows whether anything stayed behind. One filter object goes
// through all the failures and then a full Start and End, so a failed Start must also leave it fit
// to start again.
struct Reported {
  std::string message;
};
// The text is formatted into a string and the argument list closed before the throw, so the
// exception carries no reference to the caller's arguments.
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

TEST(IvtcManualStart, OutOfMemoryFreesEveryStoreItHad) {
  const std::string path = tovra::testing::UniqueTempPath("ivtc_manual_memory.txt");
  std::ofstream(path) << "0 99 2\n";
  SetHostApiVersionForTesting(11);  // the legacy bitmap: only its plane-0 fields matter
  FrameBitmap source{}, destination{};
  for (FrameBitmap* bitmap : {&source, &destination}) {
    bitmap->w = 8;
    bitmap->h = 8;
    // Eight pixels of four bytes, with no gap between rows.
    bitmap->pitch = 32;
  }
  FilterActivation activation{};
  activation.source = &source;
  activation.destination = &destination;
  TOVRA_IVTC_Manual filter;
  filter.activation = &activation;
  filter.hostFunctions = &kHost;
  ASSERT_TRUE(filter.Init());
  std::snprintf(filter.settings.fileName, kPathFieldSize, "%s", path.c_str());
  // failAt is the number of the allocation to refuse, counted from 0, so the loop refuses each
  // slot's store once.
  for (int failAt = 0; failAt < TOVRA_IVTC_Manual::kSlots; ++failAt) {
    FailingAllocator allocator(failAt);
    std::optional<std::string> message;
    try {
      filter.Start();
    } catch (const Reported& reported) {
      message = reported.message;
    }
    // If Start returned normally, message would still be empty and this comparison would fail.
    EXPECT_EQ(message, "out of memory") << failAt;
    EXPECT_TRUE(FailingAllocator::held().empty()) << failAt;
  }
  {
    // With -1 no allocation is refused, so all slots must be held after Start and none after End.
    FailingAllocator enough(-1);
    filter.Start();
    EXPECT_EQ(FailingAllocator::held().size(), size_t{TOVRA_IVTC_Manual::kSlots});
    filter.End();
    EXPECT_TRUE(FailingAllocator::held().empty());
  }
  SetHostApiVersionForTesting(0);
  std::remove(path.c_str());
}

}  // namespace
