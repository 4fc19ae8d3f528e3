// tovra jobs on job lists as VirtualDub saves them: each job's input, settings and output,
// against the frames tovra run gives for the same; failing jobs reported while the rest run.
#include <algorithm>

#include "tovra_program.h"

namespace {

namespace fs = std::filesystem;
using tovra::testing::LetterClip;
using tovra::testing::ProgramOutcome;
using tovra::testing::TovraProgramTest;

// One job as VirtualDub writes it, its script lines given.
std::string JobText(const std::string& name, int state, const std::string& script) {
  return "// $job \"" + name +
         "\"\r\n"
         "// $input \"C:\\capture\\x.y4m\"\r\n"
         "// $output \"C:\\out\\x.avi\"\r\n"
         "// $state " +
         std::to_string(state) +
         "\r\n"
         "// $id 0123456789abcdef\r\n"
         "// $start_time 0 0\r\n"
         "// $end_time 0 0\r\n"
         "// $script\r\n\r\n" +
         script +
         "VirtualDub.Close();\r\n\r\n"
         "// $endjob\r\n//\r\n//--------------------------------------------------\r\n";
}

std::string JobList(const std::string& jobs) {
  return "// VirtualDub job list (Sylia script format)\r\n"
         "// This is a program generated file -- edit at your own risk.\r\n//\r\n"
         "// $numjobs 3\r\n//\r\n\r\n" +
         jobs + "// $done\r\n";
}

std::string Open(const std::string& file) {
  return "VirtualDub.Open(U\"C:\\\\Capture\\\\" + file + "\");\r\n";
}

constexpr const char* kSettings =
    "VirtualDub.audio.SetSource(1);\r\n"
    "VirtualDub.audio.SetMode(0);\r\n"
    "VirtualDub.video.SetMode(3);\r\n"
    "VirtualDub.video.SetCompression(0x64697678,0,10000,0);\r\n"
    "VirtualDub.video.filters.BeginUpdate();\r\n"
    "VirtualDub.video.filters.Clear();\r\n";

constexpr const char* kMaps = "--map 'C:\\capture=cap' --map 'c:/out/=out'";

class JobLists : public TovraProgramTest {
 protected:
  void SetUp() override {
    TovraProgramTest::SetUp();
    fs::create_directory(File("cap"));
    fs::create_directory(File("out"));
    Write("cap/tape1.y4m", LetterClip("abcdefghij"));
    Write("cap/tape3.y4m", LetterClip("klmnopqrst"));
  }
};

// Three jobs, the second without its input: the other two run, the second is reported, and the
// exit code says that not all succeeded. The job list is left as it was.
TEST_F(JobLists, AFailingJobIsReportedAndTheOthersRun) {
  const std::string list =
      JobList(JobText("Tape 1", 0,
                      Open("tape1.y4m") + kSettings +
                          "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\r\n"
                          "VirtualDub.video.filters.instance[0].Config(0, 1 , 2);\r\n"
                          "VirtualDub.video.filters.EndUpdate();\r\n"
                          "VirtualDub.subset.Clear();\r\nVirtualDub.subset.AddRange(2,6);\r\n"
                          "VirtualDub.SaveAVI(U\"C:\\\\out\\\\tape1.avi\");\r\n") +
              JobText("Tape 2", 0,
                      Open("tape2.y4m") + "VirtualDub.SaveAVI(U\"C:\\\\out\\\\tape2.avi\");\r\n") +
              JobText("Tape 3", 0,
                      Open("tape3.y4m") + kSettings + "VirtualDub.video.SetFrameRate2(0,0,3);\r\n" +
                          "VirtualDub.SaveAVI(U\"C:\\\\out\\\\tape3.avi\");\r\n"));
  Write("capture.jobs", list);
  const ProgramOutcome jobs = Tovra(std::string("jobs capture.jobs -o y4m ") + kMaps);
  EXPECT_EQ(jobs.code, 1) << jobs.err;
  EXPECT_NE(jobs.err.find("tovra: job 2 \"Tape 2\" failed: cannot open cap/tape2.y4m"),
            std::string::npos)
      << jobs.err;
  EXPECT_EQ(Read("capture.jobs"), list);

  // The table: a line per job with its frames, time and result.
  std::istringstream table(jobs.out);
  std::vector<std::string> rows;
  for (std::string row; std::getline(table, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 4u) << jobs.out;
  EXPECT_EQ(rows[0].rfind("job  name     frames", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("1    Tape 1        3 ", 0), 0u) << rows[1];
  EXPECT_EQ(rows[1].substr(rows[1].size() - 6), " s  ok") << rows[1];
  EXPECT_EQ(rows[2].rfind("2    Tape 2        -         -  failed: cannot open", 0), 0u) << rows[2];
  EXPECT_EQ(rows[3].rfind("3    Tape 3        4 ", 0), 0u) << rows[3];

  Write("cut1.y4m", LetterClip("cdefgh"));
  ASSERT_EQ(Tovra("run -i cut1.y4m -f 'remove frames' -c 'Config(0, 1 , 2)' -o tape1.y4m").code, 0);
  EXPECT_TRUE(Read("out/tape1.y4m") == Read("tape1.y4m"));
  Write("cut3.y4m", LetterClip("knqt", 4, 2, "10:1"));
  ASSERT_EQ(Tovra("run -i cut3.y4m -o tape3.y4m").code, 0);
  EXPECT_TRUE(Read("out/tape3.y4m") == Read("tape3.y4m"));
  EXPECT_FALSE(fs::exists(File("out/tape2.y4m")));
}

// Every kind of output line, written as .avi unless -o names another extension, against what
// tovra run writes for the same input, chain and output.
TEST_F(JobLists, EveryOutputLineWritesWhatTovraRunWrites) {
  const std::string chain =
      "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\r\n"
      "VirtualDub.video.filters.instance[0].Config(2, 1 , 3);\r\n";
  const struct {
    std::string save;
    std::string option;  // of tovra jobs
    std::string written;
    std::string runOutput;  // of the equivalent tovra run
  } cases[] = {
      {"VirtualDub.SaveAVI(U\"C:\\\\out\\\\a.avi\");", "", "out/a.avi", "a.avi"},
      {"VirtualDub.SaveCompatibleAVI(U\"C:\\\\out\\\\b.AVI\");", "", "out/b.avi", "b.avi"},
      {"VirtualDub.SaveSegmentedAVI(U\"C:\\\\out\\\\c.avi\", 0, 2048, 0);", "-o .mkv", "out/c.mkv",
       "c.mkv"},
      {"VirtualDub.SaveAVI(U\"C:\\\\out\\\\d.avi\");", "-o y4m", "out/d.y4m", "d.y4m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    Write("one.jobs", JobList(JobText("One", 0, Open("tape1.y4m") + chain + c.save + "\r\n")));
    const ProgramOutcome jobs = Tovra("jobs one.jobs " + c.option + " " + kMaps);
    ASSERT_EQ(jobs.code, 0) << jobs.err;
    ASSERT_EQ(
        Tovra("run -i cap/tape1.y4m -f 'remove frames' -c 'Config(2, 1 , 3)' -o " + c.runOutput)
            .code,
        0);
    // Matroska files carry a random identity: the frames are compared.
    ASSERT_EQ(Tovra("run -i " + c.written + " -o written.y4m").code, 0);
    ASSERT_EQ(Tovra("run -i " + c.runOutput + " -o run.y4m").code, 0);
    EXPECT_TRUE(Read("written.y4m") == Read("run.y4m"));
    const std::string frames = Read("written.y4m");
    size_t count = 0;
    for (size_t at = frames.find("FRAME"); at != std::string::npos;
         at = frames.find("FRAME", at + 1))
      ++count;
    EXPECT_EQ(count, 7u);
  }

  // A null pass runs the chain and writes nothing.
  Write("null.jobs",
        JobList(
            JobText("Null", 0, Open("tape1.y4m") + chain + "VirtualDub.RunNullVideoPass();\r\n")));
  const auto before = fs::directory_iterator(File("out"));
  const size_t filesBefore = std::distance(fs::begin(before), fs::end(before));
  const ProgramOutcome null = Tovra(std::string("jobs null.jobs ") + kMaps);
  ASSERT_EQ(null.code, 0) << null.err;
  EXPECT_NE(null.out.find("1    Null        7 "), std::string::npos) << null.out;
  const auto after = fs::directory_iterator(File("out"));
  EXPECT_EQ(std::distance(fs::begin(after), fs::end(after)), static_cast<long>(filesBefore));
}

// Only waiting jobs run unless --all; --dry-run says what would run and writes nothing; a path
// no --map covers fails its own job, as do a bad script line (naming the list's line) and an
// output that would replace the input.
TEST_F(JobLists, StatesDryRunsAndUnmappedPaths) {
  const std::string save = "VirtualDub.SaveAVI(U\"C:\\\\out\\\\";
  Write("states.jobs",
        JobList(JobText("Waiting", 0, Open("tape1.y4m") + save + "w.avi\");\r\n") +
                JobText("Done", 2, Open("tape1.y4m") + save + "d.avi\");\r\n") +
                JobText("Postponed", 3, Open("tape3.y4m") + save + "p.avi\");\r\n") +
                JobText("Elsewhere", 0,
                        "VirtualDub.Open(U\"E:\\\\tape.y4m\");\r\n" + save + "e.avi\");\r\n") +
                JobText("Broken", 0,
                        Open("tape1.y4m") + "VirtualDub.video.filters.Add(\"No Such\");\r\n" +
                            save + "b.avi\");\r\n") +
                JobText("Over itself", 0,
                        Open("tape3.y4m") +
                            "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\r\n"
                            "VirtualDub.SaveAVI(U\"C:\\\\capture\\\\tape3.avi\");\r\n")));

  const ProgramOutcome dry = Tovra(std::string("jobs states.jobs --dry-run -o y4m ") + kMaps);
  EXPECT_EQ(dry.code, 1) << dry.err;
  EXPECT_EQ(dry.out,
            "job 1 \"Waiting\": would run cap/tape1.y4m -> out/w.y4m (0 filters)\n"
            "job 2 \"Done\": skipped (done)\n"
            "job 3 \"Postponed\": skipped (postponed)\n"
            "job 4 \"Elsewhere\": would fail: E:\\tape.y4m is a Windows path that no --map "
            "covers (e.g. --map 'E:\\tape.y4m=/local/folder')\n"
            "job 5 \"Broken\": would run cap/tape1.y4m -> out/b.y4m (1 filter)\n"
            "job 6 \"Over itself\": would fail: the output cap/tape3.y4m would replace the "
            "input\n");
  EXPECT_TRUE(fs::is_empty(File("out")));

  const ProgramOutcome waiting = Tovra(std::string("jobs states.jobs -o y4m ") + kMaps);
  EXPECT_EQ(waiting.code, 1);
  EXPECT_TRUE(fs::exists(File("out/w.y4m")));
  EXPECT_FALSE(fs::exists(File("out/d.y4m")));
  EXPECT_NE(waiting.out.find("skipped (postponed)"), std::string::npos) << waiting.out;
  EXPECT_NE(waiting.err.find("tovra: job 5 \"Broken\" failed: states.jobs:"), std::string::npos)
      << waiting.err;
  EXPECT_NE(waiting.err.find(": unknown filter 'No Such'"), std::string::npos) << waiting.err;

  const ProgramOutcome all = Tovra(std::string("jobs states.jobs --all -q -o y4m ") + kMaps);
  EXPECT_EQ(all.code, 1);
  EXPECT_EQ(all.out, "");
  EXPECT_TRUE(Read("out/p.y4m") == LetterClip("klmnopqrst"));
  EXPECT_TRUE(Read("cap/tape3.y4m") == LetterClip("klmnopqrst"));

  // Mistakes in the command itself are usage errors.
  EXPECT_EQ(Tovra("jobs states.jobs --map 'capture=/srv'").code, 2);
  EXPECT_EQ(Tovra("jobs states.jobs -o png").code, 2);
  const ProgramOutcome codec = Tovra("jobs states.jobs -o y4m --codec ffv1");
  EXPECT_EQ(codec.code, 2);
  EXPECT_EQ(codec.err.rfind("tovra: --codec, --crf", 0), 0u) << codec.err;
  EXPECT_EQ(codec.out, "");
  EXPECT_EQ(Tovra("jobs missing.jobs").code, 2);
}

}  // namespace
