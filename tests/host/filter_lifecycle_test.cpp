// Instances of every registered filter through the definition callbacks: construction in the
// host's storage, copies, destruction, and the callbacks every filter answers alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/video_filter.h"
#include "tests/host/loaded_module.h"

namespace tovra {
namespace {

using testing::kModulePath;

// A script line for `signature` with every integer `integer` and every path `pathLength`
// characters long.
std::string ConfigLine(const char* signature, const char* integer, size_t pathLength) {
  // The first signature character is skipped and each later one becomes an argument, so the
  // signature must hold at least one character. An 's' gives a quoted path and any other letter
  // the integer: "0is" with "9" and 3 gives Config(9, "ppp").
  std::string line = "Config(";
  for (const char* letter = signature + 1; *letter != '\0'; ++letter) {
    if (letter != signature + 1) line += ", ";
    line += *letter == 's' ? "\"" + std::string(pathLength, 'p') + "\"" : integer;
  }
  return line + ")";
}

// The longest script line: the most negative integers and a 250-character path.
std::string LongestConfigLine(const char* signature) {
  // The smallest 32-bit integer takes 11 characters, sign included, which no other 32-bit value
  // exceeds in decimal.
  return ConfigLine(signature, "-2147483648", 250);
}

const ScriptMethod* ConfigOf(const FilterDefinition& definition) {
  // Null for a filter without a Config method; the tests below check for that before they read the
  // signature.
  return FindScriptMethod(definition.scriptObject, "Config");
}

VDXVideoFilter& BaseOf(HostedFilter& filter) {
  // The cast starts from an untyped pointer and adjusts nothing, so it holds only while the
  // VDXVideoFilter part begins at the object's own address.
  return *static_cast<VDXVideoFilter*>(filter.object());
}

// gtest builds a new fixture for each test, so every test loads the module against its own host.
class EveryFilter : public ::testing::Test {
 protected:
  // Must stay declared before the module, which is constructed from it and has to be destroyed
  // first.
  Host host;
  FilterModule module{host, kModulePath};
};

// Pins the storage layout: one pointer, then the filter object. The declared instance size must
// cover both, or the object would reach past the storage.
TEST_F(EveryFilter, LivesInTheHostStorageBehindItsPointer) {
  for (const FilterDefinition* definition : module.Definitions()) {
    SCOPED_TRACE(definition->name);
    HostedFilter filter(host, *definition);
    EXPECT_EQ(filter.object(), static_cast<char*>(filter.storage()) + sizeof(void*));
    EXPECT_GE(definition->instanceDataSize,
              static_cast<intptr_t>(sizeof(void*) + sizeof(VDXVideoFilter)));
    // The base class must hold the addresses of this instance's own activation and of this host's
    // function table, not merely equal contents.
    EXPECT_EQ(BaseOf(filter).activation, &filter.activation());
    EXPECT_EQ(BaseOf(filter).hostFunctions, host.functions());
    EXPECT_TRUE(filter.StorageGuardIntact());
  }
}

// Event numbers include 0xFFFFFFFF, so that an unknown event is shown to answer false too.
TEST_F(EveryFilter, EventsAnswerFalseAndStateCallbacksAnswer0) {
  for (const FilterDefinition* definition : module.Definitions()) {
    SCOPED_TRACE(definition->name);
    HostedFilter filter(host, *definition);
    for (uint32_t event : {0u, 1u, 2u, 0xFFFFFFFFu}) EXPECT_FALSE(filter.Event(event)) << event;
    // The text is a marker: both callbacks get the real buffer and its size, and it must read the
    // same after them.
    char buffer[64] = "untouched";
    EXPECT_EQ(filter.Serialize(buffer, sizeof buffer), 0);
    EXPECT_EQ(filter.Deserialize(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
  }
}

TEST_F(EveryFilter, LegacySettingsStringWritesAtMost80Bytes) {
  for (const FilterDefinition* definition : module.Definitions()) {
    SCOPED_TRACE(definition->name);
    HostedFilter filter(host, *definition);
    // Long settings push the text towards the 80-byte limit. A filter without a Config method is
    // tested with its default settings.
    if (const ScriptMethod* config = ConfigOf(*definition))
      filter.CallScript(LongestConfigLine(config->signature));
    // The filler is not zero, so a terminating zero found later was written by the callback, and a
    // write beyond byte 79 shows up as a changed byte.
    std::vector<char> buffer(512, '\x7f');
    filter.LegacySettingsString(buffer.data());
    EXPECT_NE(std::memchr(buffer.data(), 0, 80), nullptr) << "no terminating zero in 80 bytes";
    // Stops at the first changed byte instead of reporting up to 432 of them.
    for (size_t i = 80; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x7f') << "byte " << i;
    // The legacy text is the script line, cut to the same 80 bytes.
    EXPECT_EQ(filter.LegacyScriptLine(), filter.ScriptLine(80));
  }
}

// Takes the script line of a default instance, plays it into a second instance with quite
// different settings, and expects both to print alike.
TEST_F(EveryFilter, ScriptLineReadsBackToTheSameSettings) {
  for (const FilterDefinition* definition : module.Definitions()) {
    const ScriptMethod* config = ConfigOf(*definition);
    if (config == nullptr) continue;
    SCOPED_TRACE(definition->name);
    HostedFilter filter(host, *definition);
    const std::string line = filter.ScriptLine();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(line.rfind("Config(", 0), 0u) << line;
    HostedFilter other(host, *definition);
    // Moves the second instance away from the defaults first. Without this step a line that
    // restored nothing would still pass, because both instances start out equal.
    other.CallScript(LongestConfigLine(config->signature));
    other.CallScript(line);
    EXPECT_EQ(other.ScriptLine(), line);
    // The settings text is compared as well, so that the two instances agree in both of their
    // printed forms.
    EXPECT_EQ(other.SettingsLine(), filter.SettingsLine());
  }
}

// Changes a copy and looks for the change in the original, which would appear if the two shared a
// setting such as a path buffer.
TEST_F(EveryFilter, CopiesHoldTheirSettingsByValue) {
  for (const FilterDefinition* definition : module.Definitions()) {
    const ScriptMethod* config = ConfigOf(*definition);
    if (config == nullptr) continue;
    SCOPED_TRACE(definition->name);
    HostedFilter original(host, *definition);
    const std::string before = original.ScriptLine();
    // Runs through both ways of copying, with the original's activation and with a new one.
    for (bool newActivation : {false, true}) {
      HostedFilter copy = newActivation ? original.CopyWithNewActivation() : original.Copy();
      EXPECT_EQ(copy.ScriptLine(), before);
      // 9 everywhere is no filter's defaults (Chroma Shift's are 7 and flags of 1).
      copy.CallScript(ConfigLine(config->signature, "9", 3));
      // Proves that the call took effect; otherwise the unchanged original in the next check would
      // mean nothing.
      EXPECT_NE(copy.ScriptLine(), before);
      EXPECT_EQ(original.ScriptLine(), before);
      EXPECT_TRUE(copy.StorageGuardIntact());
    }
  }
}

// Separates the two pointers a copy carries: the host functions switch to the new host at once,
// while a plain copy goes on naming the activation of its source.
TEST_F(EveryFilter, CopyKeepsTheSourceActivationUntilItsFirstCall) {
  // A second host gives a second function table, so the checks can tell which host a copy is bound
  // to.
  Host other({.cpuFlags = 0});
  for (const FilterDefinition* definition : module.Definitions()) {
    SCOPED_TRACE(definition->name);
    HostedFilter original(host, *definition);

    // The copy still points into the original here, so the original has to outlive it at least
    // until the copy's first call.
    HostedFilter copy = original.Copy(other);
    EXPECT_EQ(BaseOf(copy).activation, &original.activation());
    EXPECT_EQ(BaseOf(copy).hostFunctions, other.functions());

    // With a new activation, the pointer already names the copy's own record before any callback
    // has run.
    HostedFilter moved = original.CopyWithNewActivation(other);
    EXPECT_EQ(BaseOf(moved).activation, &moved.activation());
    EXPECT_EQ(BaseOf(moved).hostFunctions, other.functions());

    // Every later call refreshes the activation.
    copy.Event(0);
    EXPECT_EQ(BaseOf(copy).activation, &copy.activation());
  }
}

TEST_F(EveryFilter, SettingsStringIsCutToTheHostLength) {
  for (const FilterDefinition* definition : module.Definitions()) {
    SCOPED_TRACE(definition->name);
    HostedFilter filter(host, *definition);
    // A filter with an empty settings line has nothing to cut and is skipped.
    const std::string full = filter.SettingsLine();
    if (full.empty()) continue;
    EXPECT_EQ(full[0], ' ') << "settings lines begin with a blank";
    char buffer[16];
    std::memset(buffer, '\x7f', sizeof buffer);
    // A length of 10 leaves room for 9 characters and the terminating zero, so " Offset : 2" would
    // arrive as " Offset :". Bytes 10 to 15 lie beyond the limit and must keep their filler.
    filter.SettingsString(buffer, 10);
    EXPECT_EQ(std::string(buffer), full.substr(0, 9));
    for (size_t i = 10; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '\x7f');
  }
}

TEST(FilterLifecycle, SettingsStringShowsTheScriptArguments) {
  Host host;
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Remove Frames"));
  filter.CallScript("Config(2, 2, 10)");
  EXPECT_EQ(filter.SettingsLine(), " Offset : 2 Removed : 2 Period : 10");
  // The texts are compared literally: the script line has a blank before its second comma that the
  // line passed in does not have.
  EXPECT_EQ(filter.ScriptLine(), "Config(2, 2 , 10)");
}

// Tries one argument too few, a string in place of an integer, and an unknown method name. Each
// must throw, and the settings must be the same afterwards.
TEST(FilterLifecycle, ScriptMismatchIsRefusedBeforeTheFilterSeesIt) {
  Host host;
  FilterModule module(host, kModulePath);
  HostedFilter filter(host, *module.Find("Remove Frames"));
  const std::string before = filter.ScriptLine();
  EXPECT_THROW(filter.CallScript("Config(1, 2)"), ScriptError);
  EXPECT_THROW(filter.CallScript("Config(1, 2, \"x\")"), ScriptError);
  EXPECT_THROW(filter.CallScript("Configure(1, 2, 3)"), ScriptError);
  EXPECT_EQ(filter.ScriptLine(), before);
}

TEST(FilterLifecycle, DestroyedFilterLeavesNoStartedBuffersBehind) {
  // Started and never ended: the host ends it before destroying (checked by the sanitizers).
  Host host;
  FilterModule module(host, kModulePath);
  for (const FilterDefinition* definition : module.Definitions()) {
    // Declared inside the loop, so each started instance is destroyed at the end of its own pass,
    // without a call to End.
    HostedFilter filter(host, *definition);
    const OutputDescription out =
        filter.DescribeOutput({.format = XRGB8888, .width = 64, .height = 32, .frameCount = 5});
    // A filter that refuses 32-bit RGB cannot be started, so it has no buffers to leave behind.
    if (!out.supported) continue;
    try {
      filter.Start();
    } catch (const HostError&) {
      continue;  // settings or host version refused: nothing to end
    }
    EXPECT_TRUE(filter.started());
  }
}

}  // namespace
}  // namespace tovra
