// Auto YUY2's Start driven directly through its class, for what a host cannot make it do: start
// below interface 12, and run out of memory at each of its allocations.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "filters/geometry/auto_yuy2.h"
#include "frame/aligned_buffer.h"
#include "frame/module_state.h"
#include "host/host_context.h"
#include "tests/support/failing_allocator.h"

namespace {

// Starts the filter class on hand-built host structures and checks which message, if any, comes
// back. The host callbacks throw Reported instead of returning, and StartMessage turns that into a
// string, or into nothing when Start returns normally. Bench sets a global interface version for
// its lifetime and puts it back to 0 at the end, so two benches must not overlap.
struct Reported {
  std::string message;
};

int32_t NoFlags() { return 0; }
bool NoMmx() { return false; }
[[noreturn]] void ThrowError(const char* format, ...) {
  va_list values;
  va_start(values, format);
  // The text is formatted while the argument list is still open, and thrown only after va_end,
  // which a throw would otherwise skip.
  Reported report{tovra::FormatReport(format, values)};
  va_end(values);
  throw report;
}
[[noreturn]] void ThrowOutOfMemory() { throw Reported{"out of memory"}; }

const HostFunctions kHost = [] {
  HostFunctions host{};
  host.mmxEnabled = &NoMmx;
  host.cpuFlags = &NoFlags;
  host.reportError = &ThrowError;
  host.reportOutOfMemory = &ThrowOutOfMemory;
  return host;
}();

// A 16 x 8 4:2:0 source and a planar 4:2:2 destination, described but without pictures.
struct Bench {
  // The structures point into the bench's own members, so a Bench must not be copied or moved.
  explicit Bench(int32_t host) {
    SetHostApiVersionForTesting(host);
    Describe(source, YUV420Planar);
    Describe(destination, YUV422Planar);
    activation.source = &source.bitmap;
    activation.destination = &destination.bitmap;
    filter.activation = &activation;
    filter.hostFunctions = &kHost;
    filter.Init();
  }
  ~Bench() { SetHostApiVersionForTesting(0); }

  struct Side {
    FrameBitmap bitmap{};
    PixmapLayout layout{};
    Pixmap pixmap{};
  };
  static void Describe(Side& side, int32_t format) {
    side.bitmap.w = side.layout.w = side.pixmap.w = 16;
    side.bitmap.h = side.layout.h = side.pixmap.h = 8;
    side.layout.format = side.pixmap.format = format;
    side.pixmap.pitch = 16;
    side.pixmap.pitch2 = side.pixmap.pitch3 = 8;
    side.bitmap.layout = &side.layout;
    side.bitmap.pixmap = &side.pixmap;
  }

  // Only Reported is caught; another exception would pass through and fail the test.
  std::optional<std::string> StartMessage() {
    try {
      filter.Start();
      return std::nullopt;
    } catch (const Reported& reported) {
      return reported.message;
    }
  }

  Side source, destination;
  FilterActivation activation{};
  // Declared last, so it is destroyed before the activation and the sides it points to.
  TOVRA_AutoYUY2 filter;
};

TEST(AutoYuy2Start, RefusesHostsBelowInterface12) {
  // 9 and 11 lie below the limit and 12, tried after the loop, is the first version accepted.
  for (int32_t host : {9, 11}) {
    Bench bench(host);
    EXPECT_EQ(bench.StartMessage().value_or("accepted"),
              "This virtualdub version doesn't support this filter !");
  }
  Bench bench(12);
  EXPECT_EQ(bench.StartMessage().value_or("accepted"), "accepted");
  bench.filter.End();
}

using tovra::testing::FailingAllocator;

TEST(AutoYuy2Start, OutOfMemoryFreesTheFlagRowsItHad) {
  // Fails the first, second and third allocation in turn, so each failure finds a different number
  // of earlier rows to give back: none, one, then two.
  for (int failAt = 0; failAt < 3; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    Bench bench(14);
    bench.filter.settings.convertMode = TOVRA_AutoYUY2::Automatic;
    // Created after the bench, just before the Start whose allocations are meant to fail.
    FailingAllocator allocator(failAt);
    EXPECT_EQ(bench.StartMessage().value_or("accepted"), "out of memory");
    EXPECT_TRUE(FailingAllocator::held().empty());
  }
  Bench bench(14);
  // Index 3 lies past the three allocations, so Start succeeds and holds all three until End. The
  // mode is left at its default here, and the rows are allocated all the same.
  FailingAllocator allocator(3);
  EXPECT_EQ(bench.StartMessage().value_or("accepted"), "accepted");
  EXPECT_EQ(FailingAllocator::held().size(), 3u);
  bench.filter.End();
  EXPECT_TRUE(FailingAllocator::held().empty());
}

}  // namespace
