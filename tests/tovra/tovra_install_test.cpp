// tovra as installed: the module found from the program's own folder, and the help topics.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/scratch_directory.h"
#include "tovra/cli_host.h"
#include "tovra/help_topics.h"

namespace {

namespace fs = std::filesystem;
using namespace tovra;

TEST(ModulePath, BesideTheProgramFirstThenTheInstalledFolder) {
  struct Case {
    std::set<std::string> present;
    std::string expected;
  };
  const std::string beside = "/opt/t/bin/Filtres_TOVRA.vdf";
  // The ".." stays in the expected string because the comparison is on text, so a normalised path
  // would fail here.
  const std::string installed = "/opt/t/bin/../lib/tovra/Filtres_TOVRA.vdf";
  const Case cases[] = {
      {{beside, installed}, beside},  // a build tree that was also installed into
      {{installed}, installed},
      {{beside}, beside},
      {{}, beside},  // neither: the message names the place beside the program
  };
  for (const Case& c : cases) {
    const auto exists = [&](const std::string& file) { return c.present.count(file) > 0; };
    EXPECT_EQ(ModulePathFor("/opt/t/bin", exists), c.expected);
  }
}

class InstalledTovra : public tovra::testing::ScratchDirectoryTest {
 protected:
  // Runs `program arguments` in the test's directory; returns the exit code, fills out and err.
  int Run(const fs::path& program, const std::string& arguments, std::string& out,
          std::string& err) const {
    // Only the program path gets quotes. Arguments are joined on as given, so a caller quotes a
    // path inside them itself.
    const tovra::testing::ProgramOutcome outcome =
        Capture("'" + program.string() + "' " + arguments);
    out = outcome.out;
    err = outcome.err;
    return outcome.code;
  }
};

TEST_F(InstalledTovra, FindsTheModuleInLibTovraAndTakesModuleOverAnything) {
  const fs::path bin = File("prefix/bin"), lib = File("prefix/lib/tovra");
  fs::create_directories(bin);
  fs::create_directories(lib);
  // Running a copy makes prefix/bin the program's own folder. It holds no module, so the list
  // below has to come from ../lib/tovra.
  fs::copy_file(TOVRA_PROGRAM_PATH, bin / "tovra");
  fs::copy_file(TOVRA_MODULE_PATH, lib / "Filtres_TOVRA.vdf");
  std::string out, err;
  ASSERT_EQ(Run(bin / "tovra", "list", out, err), 0) << err;
  EXPECT_NE(out.find("\tRemove Frames v1.0.0\t"), std::string::npos) << out;

  // The installed module is still in place, so exit code 1 shows that a bad --module does not fall
  // back to it.
  ASSERT_EQ(Run(bin / "tovra", "list --module nosuch.vdf", out, err), 1);
  EXPECT_NE(err.find("nosuch.vdf"), std::string::npos) << err;

  fs::remove(lib / "Filtres_TOVRA.vdf");
  // With neither place filled, the error names the one beside the program, as in the last case of
  // ModulePath.
  EXPECT_EQ(Run(bin / "tovra", "list", out, err), 1);
  EXPECT_NE(err.find("/bin/Filtres_TOVRA.vdf"), std::string::npos) << err;
  // Still no module in either folder, so success here can only come from --module.
  ASSERT_EQ(Run(bin / "tovra", "list --module '" TOVRA_MODULE_PATH "'", out, err), 0) << err;
}

TEST_F(InstalledTovra, HelpTopicsExplainChainsFormatsAndScripts) {
  std::string out, err;
  ASSERT_EQ(Run(TOVRA_PROGRAM_PATH, "help", out, err), 0) << err;
  for (const HelpTopic& topic : HelpTopics()) {
    // The spaces around the name make it match as a list entry, not as part of a longer word.
    EXPECT_NE(out.find("  " + std::string(topic.name) + " "), std::string::npos) << out;
    std::string text;
    ASSERT_EQ(Run(TOVRA_PROGRAM_PATH, "help " + std::string(topic.name), text, err), 0) << err;
    // Exact equality: the program may add nothing to the topic's text, not even a newline.
    EXPECT_EQ(text, topic.text);
  }
  ASSERT_EQ(Run(TOVRA_PROGRAM_PATH, "help scripts", out, err), 0);
  EXPECT_NE(out.find("instance[N].Config(...)"), std::string::npos);
  ASSERT_EQ(Run(TOVRA_PROGRAM_PATH, "--help", out, err), 0);
  EXPECT_NE(out.find("tovra help formats"), std::string::npos) << out;

  EXPECT_EQ(Run(TOVRA_PROGRAM_PATH, "help codecs", out, err), 2);
  // The topic names are spelled out here, so adding or renaming a topic means changing this text
  // too.
  EXPECT_EQ(err,
            "tovra: no help topic 'codecs' (chains, formats, scripts or jobs); see 'tovra help "
            "--help'\n");
}

}  // namespace
