// The seek check: a started filter driven the way the video editor drives it while the user
// seeks. Output frames are asked for in any order; a request for the frame after the previous
// one runs only the next source frame, a repeated request is served from the cache without Run,
// and any other request restarts at the asked-for frame, running source frames
// target..target+lag. Every output must equal the output of a fresh run started at the frame
// last jumped to (so filters with history start it again when a frame does not follow, and
// filters with files look frames up by their own number); a restart whose first source frame
// follows the last one run continues that run.
//
//   EXPECT_TRUE(seek_check::SeeksMatchSequentialRuns({.filter = "Deinterlace",
//                                                     .script = "Config(5, 0, \"\")"}));
//
// Source frame n is the golden test frame n; frame-selecting filters are not covered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/hosted_filter.h"
#include "tests/golden/golden_frames.h"
#include "tests/golden/module_under_test.h"

namespace seek_check {

struct SeekCase {
  std::string filter = {};  // definition name without its version
  std::string script = {};  // Config call; empty keeps the defaults
  tovra::StreamFormat stream{.format = XRGB8888, .width = 32, .height = 16, .frameCount = 40};
  std::vector<int64_t> requests = {5, 6, 7, 8, 9, 9, 0, 1, 4, 5, 2};
  int32_t host = 14;  // the interface version offered
  tovra::FrameSpacing spacing{};
};

namespace detail {

inline tovra::Frame RunFrame(tovra::HostedFilter& filter, int64_t number) {
  tovra::Frame source = filter.MakeSourceFrame();
  golden::FillGoldenFrame(source, static_cast<uint32_t>(number));
  if (!filter.output().separateBuffers) {
    filter.Run(source, source, number);
    return source;
  }
  tovra::Frame destination = filter.MakeDestinationFrame();
  filter.Run(source, destination, number);
  return destination;
}

}  // namespace detail

inline ::testing::AssertionResult SeeksMatchSequentialRunsOrThrow(const SeekCase& c);

// A report from the filter (or any other failure) fails the check with its text.
inline ::testing::AssertionResult SeeksMatchSequentialRuns(const SeekCase& c) {
  try {
    return SeeksMatchSequentialRunsOrThrow(c);
  } catch (const std::exception& error) {
    return ::testing::AssertionFailure() << c.filter << " " << c.script << ": " << error.what();
  }
}

inline ::testing::AssertionResult SeeksMatchSequentialRunsOrThrow(const SeekCase& c) {
  tovra::Host host({.interfaceVersion = c.host});
  golden::ModuleUnderTest module(host);
  const FilterDefinition* definition = module.Find(c.filter);
  if (definition == nullptr) return ::testing::AssertionFailure() << "no filter " << c.filter;
  auto started = [&] {
    tovra::HostedFilter filter(host, *definition);
    if (!c.script.empty()) filter.CallScript(c.script);
    filter.DescribeOutput(c.stream, c.spacing, c.spacing);
    filter.Start();
    return filter;
  };

  tovra::HostedFilter seeking = started();
  if (!seeking.output().supported) return ::testing::AssertionFailure() << "format refused";
  const int64_t lag = seeking.output().lag;
  std::optional<tovra::Frame> cached;
  int64_t previous = -2;
  int64_t lastRun = -2;  // the source frame of the last Run
  int64_t jumpedTo = 0;
  for (const int64_t target : c.requests) {
    if (target == previous) {
      // Served from the host's cache: no Run.
    } else if (target == previous + 1) {
      cached = detail::RunFrame(seeking, lastRun = target + lag);
    } else {
      // A restart whose first frame follows the last one run continues that run.
      if (target != lastRun + 1) jumpedTo = target;
      for (int64_t n = target; n <= target + lag; ++n)
        cached = detail::RunFrame(seeking, lastRun = n);
    }
    previous = target;

    tovra::HostedFilter fresh = started();
    std::optional<tovra::Frame> expected;
    for (int64_t n = jumpedTo; n <= target + lag; ++n) expected = detail::RunFrame(fresh, n);
    if (!cached->SamePicture(*expected)) {
      return ::testing::AssertionFailure()
             << c.filter << " " << c.script << ": output frame " << target
             << " differs from a run started at frame " << jumpedTo;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace seek_check
