// Runs cut into segments give the frames of a run in one piece: `--jobs 8` against `--jobs 1`
// on an MPEG-2 transport stream and a DV file, both with sound, through the filters with
// history, file mode and frame removal; the plan, GNU parallel and join give the file `--jobs 4`
// gives; joins refuse incomplete segments; inputs that cannot be cut run in one piece.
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
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the shell did not exit by itself, which no expected code equals.
  int code = -1;
  std::string err;
};

// Reads bytes as they are, since it serves media files too. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

// The inputs are made once and one directory serves the whole suite, so files that a test leaves
// there are seen by the tests after it.
class Segments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tovra-segments-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a buffer that it may change.
    directory_ = mkdtemp(pattern.data());
    // Interlaced MPEG-2 with B-frames and a key frame every 12; PAL DV, every frame a key frame;
    // both with sound.
    const std::string sound = "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
    // True only if all three inputs were made; the first failure skips the remaining commands, and
    // the tests that need the files then skip themselves.
    haveFfmpeg_ =
        Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 " + sound +
              "-t 2 -vf noise=alls=12:allf=t -pix_fmt yuv420p -c:v mpeg2video -g 12 -bf 2 "
              "-flags +ilme+ildct -c:a mp2 -f mpegts in.ts") &&
        Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 " + sound +
              "-t 1.2 -pix_fmt yuv420p -c:v dvvideo -ac 2 -c:a pcm_s16le in.dv") &&
        Shell(
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=176x144:rate=25 -t 2 -vf "
            "\"select=not(eq(n\\,10))\" -fps_mode passthrough -c:v ffv1 gap.mkv");
    // The four ranges cover frames 0 to 49 without a gap, the 50 frames of two seconds at 25 a
    // second. The temporary stream closes at the end of the statement, so the file is complete
    // before a test reads it.
    std::ofstream(directory_ / "ranges.txt") << "0 12 1\n13 25 3\n26 37 2\n38 49 4\n";
  }
  static void TearDownTestSuite() { fs::remove_all(directory_); }

  static bool Shell(const std::string& command) {
    // Each call starts a new shell, so the directory has to be entered each time.
    return std::system(("cd '" + directory_.string() + "' && " + command).c_str()) == 0;
  }
  // Output goes to .stdout and .stderr in the shared directory, and the next call overwrites both.
  // What is needed from .stdout must be used before then.
  static Outcome Tovra(const std::string& arguments) {
    Outcome outcome;
    const int status =
        std::system(("cd '" + directory_.string() + "' && '" TOVRA_PROGRAM_PATH "' " + arguments +
                     " > .stdout 2> .stderr")
                        .c_str());
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = ReadAll(directory_ / ".stderr");
    return outcome;
  }
  // Every frame's hash with its timestamp and duration, the sound's too, as FFmpeg decodes them.
  static std::string FrameHashes(const std::string& name) {
    // A failed decode gives an empty string. Callers must rule that out before comparing, or two
    // failures would look like two equal files.
    if (!Shell("ffmpeg -v error -y -i " + name + " -map 0 -f framemd5 .hashes")) return "";
    return ReadAll(directory_ / ".hashes");
  }
  static fs::path File(const std::string& name) { return directory_ / name; }
  // Names in the directory that a run may have left behind.
  static std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tovra-") != std::string::npos || name.find(".seg-") != std::string::npos)
        names.push_back(name);
    }
    return names;
  }

  static inline fs::path directory_;
  static inline bool haveFfmpeg_ = false;
};

TEST_F(Segments, EightJobsGiveTheFramesOfOneOnTransportStreamsAndDv) {
  if (!haveFfmpeg_) GTEST_SKIP() << "ffmpeg is not available";
  // Each chain needs something else from beyond a cut: frames before and after, the frame's own
  // number, or the place in a pattern that removes frames. The last one joins a filter with
  // history to a removal.
  const char* const chains[] = {
      "-f deinterlace -c 'Config(5, 0, \"\")'",            // Yadif, lag 1 and two frames back
      "-f deinterlace -c 'Config(1, 0, \"\")'",            // blend
      "-f deinterlace -c 'Config(1, 1, \"ranges.txt\")'",  // file mode: methods by frame number
      "-f median",
      // Every stage of VHS III, its noise filters in mode 1.
      "-f 'vhs iii' -c 'Config(1, 1, 1, 1, 0, 1, 1, 0, 1, 327688, 917524, 6553625, 13107280, "
      "16843012, 84084481)'",
      "-f 'remove frames' -c 'Config(4, 1, 5)'",
      "-f deinterlace -c 'Config(5, 0, \"\")' -f 'remove frames' -c 'Config(4, 1, 5)'",
  };
  for (const char* input : {"in.ts", "in.dv"}) {
    for (const char* chain : chains) {
      SCOPED_TRACE(std::string(input) + " " + chain);
      const std::string run = std::string("run -i ") + input + " " + chain;
      const Outcome one = Tovra(run + " --jobs 1 -o one.mkv");
      ASSERT_EQ(one.code, 0) << one.err;
      const Outcome eight = Tovra(run + " --jobs 8 -o eight.mkv");
      ASSERT_EQ(eight.code, 0) << eight.err;
      // Shows that the second run really was cut. Had it fallen back to one piece, equal hashes
      // would prove nothing.
      EXPECT_NE(eight.err.find("segments on 8 jobs"), std::string::npos) << eight.err;
      const std::string hashes = FrameHashes("one.mkv");
      ASSERT_FALSE(hashes.empty());
      EXPECT_EQ(FrameHashes("eight.mkv"), hashes);
      EXPECT_TRUE(Leftovers().empty());
    }
  }
}

TEST_F(Segments, PlanParallelAndJoinGiveTheFileOfFourJobs) {
  if (!haveFfmpeg_) GTEST_SKIP() << "ffmpeg is not available";
  if (!Shell("parallel --version > /dev/null 2>&1")) GTEST_SKIP() << "GNU parallel is missing";
  const std::string chain = "-i in.ts -f deinterlace -c 'Config(5, 0, \"\")'";
  // The file that the plan, the segments and the join must reproduce later.
  ASSERT_EQ(Tovra("run " + chain + " --jobs 4 -o jobs.mkv").code, 0);
  const Outcome plan = Tovra("plan " + chain + " --segments 4 -o plan.json");
  ASSERT_EQ(plan.code, 0) << plan.err;
  // The plan prints one command per segment, and these lines are what parallel runs next. No other
  // call of Tovra may come between, as it would overwrite .stdout.
  const std::string jobs = ReadAll(File(".stdout"));
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), '\n'), 4) << jobs;
  ASSERT_TRUE(Shell("parallel -j 4 < .stdout"));
  // A join checks every segment first: one missing fails and writes nothing.
  fs::rename(File("plan.seg-0002.mkv.done"), File("held.done"));
  const Outcome incomplete = Tovra("join plan.json -o joined.mkv");
  EXPECT_EQ(incomplete.code, 1);
  EXPECT_NE(incomplete.err.find("segment 2"), std::string::npos) << incomplete.err;
  EXPECT_FALSE(fs::exists(File("joined.mkv")));
  fs::rename(File("held.done"), File("plan.seg-0002.mkv.done"));
  const Outcome joined = Tovra("join plan.json -o joined.mkv");
  ASSERT_EQ(joined.code, 0) << joined.err;
  // Compares bytes, not decoded frames. Plain equality keeps a failure from printing two whole
  // video files.
  EXPECT_TRUE(ReadAll(File("joined.mkv")) == ReadAll(File("jobs.mkv")));
  // The names contain ".seg-", so Leftovers in the interrupt test would report them if they
  // stayed.
  for (int k = 0; k < 4; ++k) {
    const std::string segment = "plan.seg-000" + std::to_string(k) + ".mkv";
    fs::remove(File(segment));
    fs::remove(File(segment + ".done"));
  }
}

TEST_F(Segments, InputsThatCannotBeCutRunInOnePiece) {
  if (!haveFfmpeg_) GTEST_SKIP() << "ffmpeg is not available";
  // gap.mkv was made without frame 10 and with the other timestamps kept, so the time between
  // frames is not even. The Y4M file written here is also the piped input of the next run.
  const Outcome gap = Tovra("run -i gap.mkv -f median --jobs 4 -o gap.y4m");
  ASSERT_EQ(gap.code, 0) << gap.err;
  EXPECT_NE(gap.err.find("running in one piece: the input cannot be seeked by frame number"),
            std::string::npos)
      << gap.err;
  const Outcome piped = Tovra("run -i - -f median --jobs 4 -o piped.y4m < gap.y4m");
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_NE(piped.err.find("running in one piece: standard input cannot be cut"), std::string::npos)
      << piped.err;
}

TEST_F(Segments, AnInterruptStopsEveryWorkerAndLeavesNothing) {
  const std::string program = TOVRA_PROGRAM_PATH;
  const std::string errors = File("interrupt.err").string();
  // Far more frames than can be done before the signal comes. The output has its full path because
  // no shell enters the directory here.
  std::vector<std::string> words = {program,    "run",    "-i", "demo:telecine",
                                    "--frames", "100000", "-f", "median",
                                    "--jobs",   "4",      "-o", File("long.mkv").string()};
  // The pointers lead into the strings of words, which must not change before the spawn. The list
  // has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // Started directly and not through a shell, so that pid is the program itself and the signal
  // reaches it.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Once the workers are writing their segments.
  bool writing = false;
  // Waits up to 400 times 25 ms, ten seconds in all, for a part file of segment 0. The search goes
  // into subdirectories, since workers may write there.
  for (int i = 0; i < 400 && !writing; ++i) {
    for (const auto& entry : fs::recursive_directory_iterator(directory_)) {
      const std::string name = entry.path().filename().string();
      writing = writing || (name.find(".seg-0000") != name.npos && name.find(".part") != name.npos);
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Checked only after waitpid, so the process has been stopped and collected even if no worker
  // began to write.
  EXPECT_TRUE(writing);
  ASSERT_TRUE(WIFEXITED(status));
  // The shells' convention for an end by signal: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(ReadAll(errors), "tovra: interrupted; no output was left behind\n");
  fs::remove(errors);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_FALSE(fs::exists(File("long.mkv")));
}

}  // namespace
