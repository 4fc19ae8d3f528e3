// The DLL under a Windows loader: its two undecorated entry points, registration, every
// filter's callbacks, and failures carried by structured exceptions to the host's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/tovra_host.h"
#include "tests/golden/module_under_test.h"
#include "windows/guarded_module.h"

namespace {

using golden::ModuleUnderTest;

TEST(WindowsModule, EntryRegistersEveryDefinitionAndExitWithdrawsThemLastFirst) {
  tovra::Host host({.interfaceVersion = 9});
  tovra::FilterModule module(host, tovra::windows::ModuleFilePath());
  ASSERT_EQ(module.initResult(), 0);
  EXPECT_EQ(module.moduleVersion(), 14);
  EXPECT_EQ(module.compatibilityVersion(), 9);
  // Entered, exited, freed and entered again, as the real host loads it.
  EXPECT_EQ(module.entries(), 2);
  EXPECT_TRUE(module.scanWithdrewAll());
  ASSERT_FALSE(module.registrations().empty());
  for (const tovra::Registration& registration : module.registrations()) {
    EXPECT_EQ(registration.recordSize, sizeof(void*) == 4 ? 104 : 208);
    EXPECT_STREQ(registration.definition->maker, "TOVRA");
  }
  module.Exit();
  module.Exit();
  const auto& withdrawn = module.unregistrations();
  ASSERT_EQ(withdrawn.size(), module.registrations().size());
  for (size_t i = 0; i < withdrawn.size(); ++i)
    EXPECT_EQ(withdrawn[i]->order, static_cast<int>(withdrawn.size() - 1 - i));
}

// Construct, copy both ways, script line round trip, settings line, the unused callbacks,
// describe, start, run, end, destroy: for every registered filter.
TEST(WindowsModule, EveryFilterLivesThroughItsCallbacks) {
  tovra::Host host;
  ModuleUnderTest module(host);
  tovra::windows::GuardedDefinitions guarded(module.module());
  // IVTC Manual works only from a sequence file: it starts here with one.
  const std::filesystem::path sequence =
      std::filesystem::temp_directory_path() / "tovra_module_sequence.txt";
  std::ofstream(sequence) << "0 99999 2\n";
  for (const FilterDefinition* definition : guarded.All()) {
    SCOPED_TRACE(definition->name);
    tovra::HostedFilter filter(host, *definition);
    if (std::string(definition->name).rfind("IVTC Manual", 0) == 0)
      filter.CallScript("Config(0, 1, \"" + sequence.generic_string() + "\")");
    const std::string line = filter.ScriptLine();
    tovra::HostedFilter copy = filter.Copy();
    tovra::HostedFilter moved = filter.CopyWithNewActivation();
    EXPECT_EQ(copy.ScriptLine(), line);
    EXPECT_EQ(moved.ScriptLine(), line);
    if (!line.empty()) {
      copy.CallScript(line);
      EXPECT_EQ(copy.ScriptLine(), line);
    }
    EXPECT_EQ(filter.SettingsLine(), copy.SettingsLine());
    EXPECT_FALSE(filter.Event(1));
    char state[16];
    EXPECT_EQ(filter.Serialize(state, sizeof(state)), 0);

    tovra::OutputDescription out =
        filter.DescribeOutput({.format = XRGB8888, .width = 64, .height = 48, .frameCount = 10});
    // A filter that converts 4:2:0 frames only lives on them.
    if (!out.supported)
      out = filter.DescribeOutput(
          {.format = YUV420Planar, .width = 64, .height = 48, .frameCount = 10});
    ASSERT_TRUE(out.supported);
    filter.Start();
    tovra::Frame source = filter.MakeSourceFrame();
    source.FillRandom(7);
    tovra::Frame destination = out.separateBuffers ? filter.MakeDestinationFrame() : source;
    filter.Run(source, out.separateBuffers ? destination : source);
    filter.End();
    EXPECT_TRUE(source.GuardsIntact());
    EXPECT_TRUE(destination.GuardsIntact());
    EXPECT_TRUE(filter.StorageGuardIntact());
  }
  std::filesystem::remove(sequence);
}

struct ReportCase {
  const char* filter;
  int32_t hostVersion;
  const char* script;
  tovra::StreamFormat stream;
  const char* message;
  const char* workingScript;  // settings with which the same instance then starts
};

// The report leaves the module's frames behind without running anything of theirs; the host
// gets the text and the same instance starts again once its settings are right.
TEST(WindowsModule, ReportedErrorsArriveInTheHostsFrame) {
  const ReportCase cases[] = {
      {"Remove Frames",
       14,
       "Config(3, 1 , 1)",
       {.width = 32, .height = 16},
       "Incorrect parameters !",
       "Config(3, 1 , 5)"},
      {"Remove Frames",
       13,
       "Config(3, 1 , 5)",
       {.width = 32, .height = 16},
       "This virtualdub version doesn't support this filter !",
       nullptr},
      {"Deinterlace",
       14,
       "Config(1, 0, \"\")",
       {.width = 7, .height = 8},
       "Size must be at least 8x8 !",
       nullptr},
      {"Deinterlace",
       14,
       "Config(1, 1, \"\")",
       {.width = 16, .height = 16},
       "No file selected !",
       "Config(1, 0, \"\")"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + c.script);
    tovra::Host host({.interfaceVersion = c.hostVersion});
    ModuleUnderTest module(host);
    const FilterDefinition* definition = module.Find(c.filter);
    ASSERT_NE(definition, nullptr);
    tovra::HostedFilter filter(host, *definition);
    filter.CallScript(c.script);
    ASSERT_TRUE(filter.DescribeOutput(c.stream).supported);
    try {
      filter.Start();
      ADD_FAILURE() << "Start returned";
    } catch (const tovra::HostError& error) {
      EXPECT_EQ(error.kind(), tovra::HostError::Kind::Reported);
      EXPECT_STREQ(error.what(), c.message);
    }
    if (c.workingScript == nullptr) continue;
    filter.CallScript(c.workingScript);
    ASSERT_TRUE(filter.DescribeOutput(c.stream).supported);
    filter.Start();
    filter.End();
  }
}

TEST(WindowsModule, OutOfMemoryArrivesInTheHostsFrame) {
  const std::string ranges =
      (std::filesystem::temp_directory_path() / "tovra_oom_ranges.txt").generic_string();
  std::ofstream(ranges) << "0 9 0\n";
  tovra::Host host;
  ModuleUnderTest module(host);
  tovra::HostedFilter filter(host, *module.Find("Deinterlace"));
  // File mode keeps a whole frame: about 3.6 GB here, more than a 32-bit process can have; a
  // 64-bit one is asked for 2^58 bytes.
  filter.CallScript("Config(1, 1, \"" + ranges + "\")");
  const int32_t side = sizeof(void*) == 4 ? 30000 : 1 << 28;
  ASSERT_TRUE(filter.DescribeOutput({.width = side, .height = side}).supported);
  try {
    filter.Start();
    ADD_FAILURE() << "Start returned";
  } catch (const tovra::HostError& error) {
    EXPECT_TRUE(error.outOfMemory());
  }
  std::filesystem::remove(ranges);
}

}  // namespace
