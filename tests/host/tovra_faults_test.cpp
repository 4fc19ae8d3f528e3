// tovra when things go wrong: a full disk, an output folder that cannot be written, an
// interrupt, a source that is cut, and the table of bad inputs users give it. Each gives one
// line and its exit code and leaves no output behind; a finished output holds as many frames
// as the summary says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tovra/tovra_program.h"

// Runs the tovra program as a child process and judges it from outside, by its exit code, its
// standard error and the names in the test folder. Most runs go through the Tovra helper; the
// interrupt test spawns the program itself, because it needs the process id while the run is going
// on, and hands it this environment. That nothing was left behind is shown by comparing Names()
// before and after, so each test has to write its inputs before it takes the first list and remove
// whatever else it creates.
extern char** environ;

namespace {

namespace fs = std::filesystem;

using Outcome = tovra::testing::ProgramOutcome;
using tovra::testing::ReadAll;
using tovra::testing::WriteAll;

// A 16x16 4:2:0 Y4M stream of `frames` frames.
std::string Y4m(int frames) {
  // At 16x16 and 4:2:0 a frame has 256 bytes of luma and two chroma planes of 64, 384 in all, the
  // number used throughout these tests.
  std::string text = "YUV4MPEG2 W16 H16 F25:1 C420jpeg\n";
  for (int i = 0; i < frames; ++i) text += "FRAME\n" + std::string(384, static_cast<char>(i * 7));
  return text;
}

class TovraFaults : public tovra::testing::TovraProgramTest {
 protected:
  void SetUp() override {
    WriteAll(File("in.y4m"), Y4m(23));
    // The header takes 33 bytes and a whole frame 6 + 384 = 390, so two frames end at byte 813.
    // The marker of frame 2 ends at 819, which leaves 1000 - 819 = 181 bytes of its picture, the
    // number the messages below expect.
    WriteAll(File("cut.y4m"), Y4m(23).substr(0, 1000));
  }

  // One line on standard error that starts with "tovra: " + `message`, and the exit code.
  static void ExpectOneLine(const Outcome& outcome, int code, const std::string& message) {
    EXPECT_EQ(outcome.code, code);
    // rfind with position 0 can match only at the start, so this is a prefix test: the message may
    // go on after the expected text, but not past its one line.
    EXPECT_EQ(outcome.err.rfind("tovra: " + message, 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
};

TEST_F(TovraFaults, FullDiskUnwritableFolderOrCutSourceLeaveNothing) {
  // Two whole raw frames and 100 bytes of a third, which the message calls frame 2 because frames
  // count from 0.
  WriteAll(File("cut.yuv"), std::string(384 * 2 + 100, 'r'));
  struct Case {
    const char* arguments;
    const char* stdinFrom;
    const char* stdoutTo;
    const char* message;
  };
  // Writing to /dev/full always fails with "No space left on device", so a full disk needs no real
  // one. The path in.y4m/out.raw uses a file as a folder, which gives a different system error
  // from a folder that is missing.
  const Case cases[] = {
      {"run -q -i in.y4m -o -", "/dev/null", "/dev/full",
       "cannot write standard output: No space left on device"},
      {"run -q -i in.y4m -f remove -o -", "/dev/null", "/dev/full",
       "cannot write standard output: No space left on device"},
      {"run -q -i in.y4m -o missing/out.y4m", "/dev/null", "",
       "cannot create missing/out.y4m: No such file or directory"},
      {"run -q -i in.y4m -o in.y4m/out.raw", "/dev/null", "",
       "cannot create in.y4m/out.raw: Not a directory"},
      {"run -q -i in.y4m -o missing/out.mkv", "/dev/null", "",
       "cannot write missing/out.mkv: cannot create the file: No such file or directory"},
      {"run -q -i cut.y4m -f remove -o out.y4m", "/dev/null", "",
       "cut.y4m: truncated input: frame 2 has 181 of 384 bytes"},
      {"run -q -i - -o out.mkv", "cut.y4m", "",
       "standard input: truncated input: frame 2 has 181 of 384 bytes"},
      {"run -q --raw 16x16:yuv420p -i cut.yuv -f deinterlace -o out.y4m", "/dev/null", "",
       "cut.yuv: truncated input: frame 2 has 100 of 384 bytes"},
  };
  // Taken after cut.yuv was written, so that the input does not count as something left behind.
  const std::vector<std::string> before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = Tovra(c.arguments, c.stdinFrom, c.stdoutTo);
    ExpectOneLine(outcome, 1, c.message);
    EXPECT_EQ(Names(), before);  // no output, not even a temporary file
  }
}

TEST_F(TovraFaults, InterruptInTheMiddleEndsWith130AndLeavesNothing) {
  const std::vector<std::string> before = Names();
  const std::string program = TOVRA_PROGRAM_PATH;
  const std::string errors = File("interrupt.err").string();
  // A million frames keep the run far from its end when the signal arrives. The output is named
  // through File(), because the spawned child stays in the working directory of the test.
  std::vector<std::string> words = {
      program,   "run", "-q",     "-i", "demo:telecine",          "--frames",
      "1000000", "-f",  "median", "-o", File("long.mkv").string()};
  std::vector<char*> argv;
  // argv borrows the buffers of words, so words must not change or go away before the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  // posix_spawn finds the end of the arguments by this null.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opens the file as descriptor 2 in the child only; the test's own standard error is untouched.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // In the middle: the output is being written.
  bool writing = false;
  // Looks up to 200 times, 50 ms apart, so for about ten seconds. A name containing ".part" is the
  // sign that the program has opened its temporary output.
  for (int i = 0; i < 200 && !writing; ++i) {
    for (const std::string& name : Names()) writing = writing || name.find(".part") != name.npos;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Lets the run get past the mere creation of the file, so that the signal finds it at work on
  // frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGINT);
  int status = 0;
  // Collects the child before anything is judged; after this its error file is complete and it can
  // no longer touch the folder.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Checked only now, so that a run that never began writing has still been signalled and
  // collected.
  EXPECT_TRUE(writing);
  // The program has to catch the signal, clean up and exit by itself. Being killed by SIGINT would
  // make this false, and there would be no exit code to compare with 130.
  ASSERT_TRUE(WIFEXITED(status));
  Outcome outcome{WEXITSTATUS(status), "", ReadAll(errors)};
  // The error file is the test's own and is not in the first list, so it must be gone before the
  // names are compared.
  fs::remove(errors);
  ExpectOneLine(outcome, 130, "interrupted; no output was left behind");
  EXPECT_EQ(Names(), before);
}

// The frame count in the summary is the frame count of the file written.
TEST_F(TovraFaults, FinishedOutputsHoldTheFramesTheSummaryCounts) {
  struct Case {
    const char* chain;
    const char* output;
  };
  // The chains cover no filter, filters that can change the number of frames, and two filters in a
  // row, each written as Y4M or as raw frames.
  const Case cases[] = {{"", "out.y4m"},
                        {"-f remove", "out.y4m"},
                        {"-f remove -c \"Config(0, 2 , 3)\"", "out.raw"},
                        {"-f deinterlace -c \"Config(5, 0, \\\"\\\")\"", "out.y4m"},
                        {"-f median -f remove", "out.raw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    const Outcome outcome =
        Tovra(std::string("run -i in.y4m ") + c.chain + " -o " + c.output, "/dev/null");
    // A failed run has neither a summary nor a file to count, so the case stops here.
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const size_t arrow = outcome.err.find(" frames out");
    ASSERT_NE(arrow, std::string::npos) << outcome.err;
    // Searches backwards from " frames out", so the arrow found is the one right before the
    // number. In "-> 23 frames out" the text between them is "23", after skipping the 3 characters
    // of "-> ".
    const size_t start = outcome.err.rfind("-> ", arrow);
    const long summary = std::stol(outcome.err.substr(start + 3, arrow - start - 3));
    const std::string bytes = ReadAll(File(c.output));
    long frames = 0;
    if (std::string(c.output).ends_with(".raw")) {
      // Raw output has no headers, so its size must be a whole number of frames: 8832 bytes would
      // be 23.
      EXPECT_EQ(bytes.size() % 384, 0u);
      frames = static_cast<long>(bytes.size() / 384);
    } else {
      size_t at = bytes.find('\n') + 1;  // after the stream header
      while (at < bytes.size() && bytes.compare(at, 5, "FRAME") == 0) {
        // Goes to the end of the marker line, which leaves room for parameters after FRAME, and
        // then over the 384 bytes of picture.
        at = bytes.find('\n', at) + 1 + 384;
        ++frames;
      }
      // Stray bytes after the last frame would leave the position short of the end, and a last
      // frame that was cut would carry it past the end.
      EXPECT_EQ(at, bytes.size());
    }
    EXPECT_EQ(frames, summary) << outcome.err;
    // The next case may write the same name and must not find this file there.
    fs::remove(File(c.output));
  }
}

// Bad inputs users give: each its one line and exit code, nothing left behind.
TEST_F(TovraFaults, BadInputsGiveTheirLineAndCode) {
  std::string binary;
  // As 11 is odd, the low byte runs through all 256 values, four times each in 1024 bytes, so zero
  // bytes and line breaks occur among them.
  for (int i = 0; i < 1024; ++i) binary.push_back(static_cast<char>(i * 11 + 3));
  WriteAll(File("binary.bin"), binary);
  WriteAll(File("notes.txt"), "hello\n");
  // A frame of 8x4 in 4:2:0 has 32 + 8 + 8 = 48 bytes, so 50 bytes are one frame and 2 bytes of
  // the next.
  WriteAll(File("raw50.yuv"), std::string(50, '\0'));
  WriteAll(File("bad_size.y4m"), "YUV4MPEG2 W16 Hx F25:1\nFRAME\n");
  WriteAll(File("bad_marker.y4m"),
           "YUV4MPEG2 W16 H16 F25:1 C420jpeg\nFRAMX\n" + std::string(384, 'x'));
  // A header with no frames is a valid, empty stream: the run is expected to succeed even when
  // three frames are asked for.
  WriteAll(File("header_only.y4m"), "YUV4MPEG2 W16 H16 F25:1 C420jpeg\n");
  WriteAll(File("bad_colour.y4m"), "YUV4MPEG2 W16 H16 F25:1 C420p10\nFRAME\n");
  WriteAll(File("unknown.vcf"), "VirtualDub.video.filters.Add(\"Nosuch v1.0.0\");\n");
  WriteAll(File("broken.vcf"),
           "VirtualDub.video.filters.Add(\"Median v2.2.0\");\n"
           "VirtualDub.video.filters.instance[0].Config(1, 2\n");
  WriteAll(File("types.vcf"),
           "VirtualDub.video.filters.Add(\"Remove Frames v1.0.0\");\n"
           "VirtualDub.video.filters.instance[0].Config(1, \"two\", 3);\n");
  WriteAll(File("no_instance.vcf"),
           "VirtualDub.video.filters.Add(\"Median v2.2.0\");\n"
           "VirtualDub.video.filters.instance[1].Config(1);\n");
  WriteAll(File("method.vcf"),
           "VirtualDub.video.filters.Add(\"Median v2.2.0\");\n"
           "VirtualDub.video.filters.instance[0].Frobnicate(1);\n");
  // Longer than the system allows for one file name, so opening or creating it fails because of
  // the name itself.
  const std::string longName(300, 'n');
  struct Case {
    std::string arguments;
    int code;
    // Empty means that standard error must stay empty as well.
    std::string message;
  };
  // Code 1 is for inputs, outputs and filters that fail when they are used, code 2 for mistakes in
  // the options, scripts and Config texts. Messages are compared as prefixes, so the case with 232
  // letters pins only that much of the name with 300.
  const Case cases[] = {
      // Truncated or corrupt containers.
      {"-i bad_size.y4m", 1, "bad_size.y4m: Y4M header has a bad frame size (Hx)"},
      {"-i bad_marker.y4m", 1,
       "bad_marker.y4m: damaged Y4M stream: no FRAME marker before frame 0"},
      {"-i header_only.y4m --frames 3", 0, ""},
      {"-i bad_colour.y4m", 1, "bad_colour.y4m: Y4M colour space 420p10 is not supported"},
      {"-i notes.txt", 1, "notes.txt: Invalid data found when processing input"},
      {"-i binary.bin", 1, "binary.bin: Invalid data found when processing input"},
      // Raw input of the wrong size or description.
      {"--raw 8x4:yuv420p -i raw50.yuv", 1,
       "raw50.yuv: truncated input: frame 1 has 2 of 48 bytes"},
      {"--raw 0x4:yuv420p -i raw50.yuv", 2, "--raw: bad frame size in '0x4:yuv420p'"},
      {"--raw 8x4:nv12 -i raw50.yuv", 2, "--raw: unknown format 'nv12'"},
      // Range files that are binary, folders, missing, or named with 300 characters.
      {"-i in.y4m -f deinterlace -c 'Config(1, 1, \"binary.bin\")'", 1,
       "Deinterlace v3.1.0: Error in file on line 1."},
      {"-i in.y4m -f deinterlace -c 'Config(1, 1, \".\")'", 1,
       "Deinterlace v3.1.0: No line in file : ."},
      {"-i in.y4m -f deinterlace -c 'Config(1, 1, \"" + longName + "\")'", 1,
       "Deinterlace v3.1.0: Unable to open file : " + std::string(232, 'n')},
      // Paths of 300 characters.
      {"-i " + longName + ".y4m", 1, "cannot open " + longName + ".y4m: File name too long"},
      {"-i in.y4m -o " + longName + ".y4m --frames 1", 1,
       "cannot create " + longName + ".y4m: File name too long"},
      // Scripts: unknown filters, broken lines, wrong types, missing instances, unknown methods.
      {"-i in.y4m --script unknown.vcf", 2, "unknown.vcf:1: unknown filter 'Nosuch v1.0.0'"},
      {"-i in.y4m --script broken.vcf", 2, "broken.vcf:2: cannot read this line"},
      {"-i in.y4m --script types.vcf", 2,
       "Remove Frames v1.0.0: types.vcf:2: bad Config text 'Config(1, \"two\", 3)': argument 2 of "
       "Config must be an integer"},
      {"-i in.y4m --script no_instance.vcf", 2,
       "no_instance.vcf:2: there is no filter instance[1]"},
      {"-i in.y4m --script method.vcf --frames 1 -f median", 0, ""},  // a warning (see below)
      {"-i in.y4m --script binary.bin", 2, "binary.bin:1: cannot read this line"},
      {"-i in.y4m --script missing.vcf", 2, "--script: File does not exist: missing.vcf"},
      // Config texts with wrong counts, types or methods.
      {"-i in.y4m -f remove -c 'Config(1, 2)'", 2,
       "Remove Frames v1.0.0: bad Config text 'Config(1, 2)': Config takes 3 arguments, the line "
       "gives 2"},
      {"-i in.y4m -f remove -c 'Config(1, \"x\", 2)'", 2,
       "Remove Frames v1.0.0: bad Config text 'Config(1, \"x\", 2)': argument 2 of Config must be "
       "an integer"},
      {"-i in.y4m -f deinterlace -c 'Config(1, 1, 2)'", 2,
       "Deinterlace v3.1.0: bad Config text 'Config(1, 1, 2)': argument 3 of Config must be a "
       "string"},
      {"-i in.y4m -f remove -c 'Config(1, 99999999999, 2)'", 2,
       "Remove Frames v1.0.0: bad Config text 'Config(1, 99999999999, 2)': integer out of the "
       "32-bit range"},
      {"-i in.y4m -f remove -c 'Frob(1)'", 2,
       "Remove Frames v1.0.0: bad Config text 'Frob(1)': the filter has no script method Frob"},
  };
  // Taken after all the inputs above are written; each case must leave exactly this list.
  const std::vector<std::string> before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Standard output is not a terminal, and no output is asked for when the run must fail.
    std::string output = c.code == 0 ? " -o null" : " -o out.y4m";
    // A case that names its own output keeps it. The other failing cases get out.y4m, a real file
    // whose remains would show in Names(), and the succeeding ones get null, which adds no file.
    if (c.arguments.find(" -o ") != std::string::npos) output.clear();
    const Outcome outcome = Tovra("run -q " + c.arguments + output);
    EXPECT_EQ(outcome.code, c.code);
    if (!c.message.empty()) {
      ExpectOneLine(outcome, c.code, c.message);
    } else {
      EXPECT_EQ(outcome.err, "");
    }
    EXPECT_EQ(Names(), before);
  }
  // Unknown methods are skipped with a warning that names the line.
  const Outcome warned = Tovra("run -i in.y4m --frames 1 --script method.vcf -o null");
  // The table runs the same script with -q and expects an empty standard error, so the warning is
  // one of the things -q holds back. Neither way does it change the exit code.
  EXPECT_EQ(warned.code, 0);
  EXPECT_EQ(warned.err.rfind("tovra: warning: method.vcf:2: ignored: "
                             "VirtualDub.video.filters.instance[0].Frobnicate(1);\n",
                             0),
            0u)
      << warned.err;
}

}  // namespace
