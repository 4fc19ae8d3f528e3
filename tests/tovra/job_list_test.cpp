// Reading VirtualDub job lists: the jobs and their states, what each job reads and writes, and
// where the Windows paths of the machine that saved the list are here.
#include "tovra/job_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tovra/cli_errors.h"
#include "tovra/job_paths.h"
#include "tovra/job_script.h"

namespace {

using namespace tovra;

// The first job has the full set of header lines and U"..." strings, the second has few headers
// and a plain string. Paths have single backslashes in the header lines and doubled ones in the
// scripts, and lines end in CR LF.
constexpr const char* kList =
    "// VirtualDub job list (Sylia script format)\r\n"
    "// This is a program generated file -- edit at your own risk.\r\n"
    "//\r\n"
    "// $numjobs 2\r\n"
    "//\r\n"
    "\r\n"
    "// $job \"Tape 1\"\r\n"
    "// $input \"C:\\capture\\tape1.avi\"\r\n"
    "// $output \"C:\\out\\tape1.avi\"\r\n"
    "// $state 2\r\n"
    "// $id 3f2a0000deadbeef\r\n"
    "// $start_time 0 0\r\n"
    "// $end_time 0 0\r\n"
    "// $script\r\n"
    "\r\n"
    "VirtualDub.Open(U\"C:\\\\capture\\\\tape1.avi\");\r\n"
    "VirtualDub.SaveAVI(U\"C:\\\\out\\\\tape1.avi\");\r\n"
    "VirtualDub.Close();\r\n"
    "\r\n"
    "// $endjob\r\n"
    "//\r\n"
    "//--------------------------------------------------\r\n"
    "// $job \"Tape 2\"\r\n"
    "// $state 0\r\n"
    "// $script\r\n"
    "VirtualDub.Open(\"D:\\\\tape2.avi\",0,0);\r\n"
    "VirtualDub.video.filters.Clear();\r\n"
    "VirtualDub.RunNullVideoPass();\r\n"
    "// $endjob\r\n"
    "// $done\r\n";

TEST(JobList, ReadsEveryJobWithItsStateAndScript) {
  const std::vector<JobEntry> jobs = ParseJobList(kList, "list.jobs");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].name, "Tape 1");
  EXPECT_EQ(jobs[0].line, 7);
  EXPECT_EQ(jobs[0].state, JobState::Done);
  EXPECT_EQ(jobs[0].scriptLine, 15);
  // The script runs from the line after $script to the one before $endjob, blank lines included,
  // with CR LF turned into LF.
  EXPECT_EQ(jobs[0].script,
            "\nVirtualDub.Open(U\"C:\\\\capture\\\\tape1.avi\");\n"
            "VirtualDub.SaveAVI(U\"C:\\\\out\\\\tape1.avi\");\nVirtualDub.Close();\n\n");
  EXPECT_EQ(jobs[1].state, JobState::Waiting);

  const JobLines first = SplitJobScript(jobs[0], "list.jobs");
  EXPECT_EQ(first.input, "C:\\capture\\tape1.avi");
  EXPECT_EQ(first.output, "C:\\out\\tape1.avi");
  EXPECT_FALSE(first.nullPass);
  // Blank, Open, SaveAVI, Close and blank are five lines. Those taken out leave an empty line, so
  // that a fault in a later setting can still be reported at its place in the list.
  EXPECT_EQ(first.settings, "\n\n\n\n\n");  // the lines keep their numbers
  const JobLines second = SplitJobScript(jobs[1], "list.jobs");
  EXPECT_EQ(second.input, "D:\\tape2.avi");
  EXPECT_TRUE(second.nullPass);
  EXPECT_EQ(second.settings, "\nVirtualDub.video.filters.Clear();\n\n");
}

TEST(JobList, EveryOutputLineKindNamesTheOutput) {
  // Varies what a line may look like: another call name, further arguments after the path, and
  // blanks at the start, inside the brackets and before the semicolon.
  const struct {
    std::string line;
    std::string output;
  } cases[] = {
      {"VirtualDub.SaveAVI(U\"C:\\\\o\\\\a.avi\");", "C:\\o\\a.avi"},
      {"VirtualDub.SaveCompatibleAVI(U\"C:\\\\o\\\\b.avi\");", "C:\\o\\b.avi"},
      {"VirtualDub.SaveSegmentedAVI(U\"C:\\\\o\\\\c.avi\", 0, 2048, 0);", "C:\\o\\c.avi"},
      {"  VirtualDub.SaveAVI( \"/srv/out/d.avi\" ) ;", "/srv/out/d.avi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const JobEntry job{"j", 1, JobState::Waiting, "VirtualDub.Open(U\"in.avi\");\n" + c.line + "\n",
                       3};
    EXPECT_EQ(SplitJobScript(job, "l.jobs").output, c.output);
  }
}

TEST(JobList, BrokenListsAndJobsNameTheirLine) {
  // These faults lie in the list itself. A job without its end is reported at the line where it
  // started, the others at the line that breaks the rule.
  const struct {
    std::string text;
    std::string message;
  } lists[] = {
      {"// $job \"a\"\n// $script\nVirtualDub.Open(U\"x\");\n",
       "l.jobs:1: job \"a\" has no $endjob"},
      {"// $job \"a\"\n// $job \"b\"\n", "l.jobs:2: a new job starts before job \"a\""},
      {"// $job \"a\"\n// $state 7\n// $endjob\n", "l.jobs:2: $state wants 0 to 5, not '7'"},
      {"// $endjob\n", "l.jobs:1: $endjob without a $job"},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.text);
    try {
      ParseJobList(l.text, "l.jobs");
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // Compares the start of the message alone, since more text may follow.
      EXPECT_EQ(std::string(error.what()).rfind(l.message, 0), 0u) << error.what();
    }
  }

  const struct {
    std::string script;
    std::string message;
  } jobs[] = {
      {"VirtualDub.SaveAVI(U\"o.avi\");\n", "l.jobs:4: job \"j\" has no VirtualDub.Open line"},
      {"VirtualDub.Open(U\"i.avi\");\n", "l.jobs:4: job \"j\" has no SaveAVI"},
      {"VirtualDub.Open(U\"i.avi\");\nVirtualDub.Append(U\"i2.avi\");\n",
       "l.jobs:11: tovra cannot join further files to the input"},
      {"VirtualDub.Open(U\"i.avi\");\nVirtualDub.SaveImageSequence(U\"f\", U\".png\", 4, 2);\n",
       "l.jobs:11: tovra writes AVI files and null passes, not this output"},
      {"VirtualDub.Open(U\"\");\n", "l.jobs:10: cannot read this line (the path is empty)"},
      {"VirtualDub.Open(C:\\\\x.avi);\n", "l.jobs:10: cannot read this line"},
  };
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.script);
    try {
      SplitJobScript({"j", 4, JobState::Waiting, j.script, 10}, "l.jobs");
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(j.message, 0), 0u) << error.what();
    }
  }
}

TEST(JobPaths, WindowsPathsGoThroughTheLongestMappedFolder) {
  // The folders come with either slash, in either case and with or without a slash at the end. The
  // second lies inside the first, so the order of the list must not decide.
  const std::vector<PathMapping> mappings = {
      ParsePathMapping("C:\\capture=/srv/capture"),
      ParsePathMapping("c:/capture/tape 2/=/mnt/second/"),
      ParsePathMapping("D:\\=/mnt/d"),
      ParsePathMapping("\\\\server\\share=/net/share"),
  };
  // "C:/capture/tape 2/x.avi" fits two mappings and takes the longer one, giving
  // /mnt/second/x.avi. Case is ignored in the mapped folder but kept in the rest, as Tape1.AVI
  // shows. Relative paths need no mapping and just have their slashes turned.
  const struct {
    std::string path;
    std::string local;
  } cases[] = {
      {"C:\\capture\\tape1.avi", "/srv/capture/tape1.avi"},
      {"c:\\CAPTURE\\sub\\Tape1.AVI", "/srv/capture/sub/Tape1.AVI"},
      {"C:/capture/tape 2/x.avi", "/mnt/second/x.avi"},
      {"D:\\x.avi", "/mnt/d/x.avi"},
      {"\\\\server\\share\\clips\\a.avi", "/net/share/clips/a.avi"},
      {"clips\\a.avi", "clips/a.avi"},
      {"/srv/a.avi", "/srv/a.avi"},
      {"a.avi", "a.avi"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalPath(c.path, mappings), c.local) << c.path;

  // A folder is mapped as a whole, not as the start of a longer name.
  for (const std::string unmapped : {"C:\\capture2\\a.avi", "E:\\a.avi", "\\rooted\\a.avi"}) {
    try {
      LocalPath(unmapped, mappings);
      ADD_FAILURE() << unmapped;
    } catch (const std::runtime_error& error) {
      // The message starts with the path as it was given, so the user can find it in the job list.
      EXPECT_EQ(std::string(error.what()).rfind(unmapped + " is a Windows path that no --map", 0),
                0u)
          << error.what();
    }
  }
  // In turn: no equals sign, no Windows folder, no local folder, and a folder with neither a drive
  // nor a root.
  for (const std::string bad : {"C:\\capture", "=/srv", "C:\\x=", "capture=/srv"})
    EXPECT_THROW(ParsePathMapping(bad), UsageError) << bad;
}

}  // namespace
