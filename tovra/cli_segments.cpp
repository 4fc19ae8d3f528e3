/*
 * Cuts one run into segments, runs them in separate processes and joins their files. Planning
 * settles the input length and what the chain needs before each cut, and gives a PlannedRun that
 * is stored as JSON; segment files and their records are found beside that plan. Each segment with
 * a file leaves a record of its frame count and edge-frame hashes, and joining needs all of these
 * records before it compares neighbours and writes the output. RunInSegments does the whole
 * sequence on one machine: it starts this same program once per segment, follows progress through
 * pipes, then joins.
 */
#include "tovra/cli_segments.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tovra/chain_pipeline.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_progress.h"
#include "tovra/cli_signals.h"
#include "tovra/cli_sound.h"
#include "tovra/io/frame_hash.h"
#include "tovra/io/segment_join.h"
#include "tovra/io/video_input.h"
#include "tovra/io/video_output.h"
#include "tovra/io/video_seek.h"
#include "tovra/io/y4m_reader.h"
#include "tovra/segment_file.h"

namespace tovra {

namespace {

namespace fs = std::filesystem;

// A default run is cut only into segments of at least this many frames: shorter ones spend more
// on starting and pre-rolls than they gain.
constexpr int64_t kShortestDefaultSegment = 1000;
// Memory a worker needs besides its frames: the module, the decoder and encoder.
constexpr int64_t kWorkerBaseBytes = int64_t{96} << 20;
// Frames a worker holds at once: the queues, histories and the encoder's own.
constexpr int64_t kWorkerFrames = 48;
// How long a worker asked to stop may take before it is ended.
constexpr auto kStopGrace = std::chrono::seconds(5);

// Messages go to standard error because standard output carries the job list of PlanCommand and
// the progress numbers of a worker.
void Note(const HostArgs& host, const std::string& message) {
  if (!host.quiet) std::fprintf(stderr, "tovra: %s\n", message.c_str());
}

std::string ProgramPath() {
  char path[PATH_MAX] = {};
  // readlink writes no terminator, so its return value gives the string's length; when it fails,
  // the bare program name is used instead.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "tovra";
}

std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped quote
  // and opens again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// For these inputs MakePlan takes the length from DescribeRun instead of a frame index, and
// RunInSegments cuts them only when --jobs asks for it.
bool ReadsOnlyInOrder(const InputArgs& input) {
  return input.input.rfind("demo:", 0) == 0 || !input.raw.empty() || LooksLikeY4m(input.input);
}

bool JoinableKind(OutputKind kind) {
  return kind == OutputKind::Y4m || kind == OutputKind::Raw || IsEncodedOutput(kind);
}

// An empty path means the option was not given, so it stays empty instead of being resolved
// against the current directory.
std::string Absolute(const std::string& path) {
  return path.empty() ? path : fs::absolute(path).lexically_normal().string();
}

// Entries are read as name, number and unit, and the figure in kB is turned into bytes. The result
// -1 makes DefaultJobCount go by processors alone.
int64_t MemoryAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit)
    if (key == "MemAvailable:") return kilobytes * 1024;
  return -1;
}

// The plan of a run, or the reason it cannot be cut. `pieces` segments of at least `shortest`
// frames; segment files beside `planPath`.
struct PlanOutcome {
  // Set only when the plan was made; otherwise `why` holds the reason to show the user.
  std::optional<PlannedRun> run;
  std::string why;
};

PlanOutcome MakePlan(const RunArgs& given, int64_t pieces, int64_t shortest,
                     const std::string& planPath) {
  PlanOutcome outcome;
  RunArgs args = given;
  // Each segment opens the input anew, which a stream that can be read only once does not allow.
  if (args.input.input == "-") {
    outcome.why = "standard input cannot be cut";
    return outcome;
  }
  args.input.input =
      args.input.input.rfind("demo:", 0) == 0 ? args.input.input : Absolute(args.input.input);
  // The plan keeps these paths, and its segments may be run from another directory, so relative
  // ones would no longer point to the same files.
  args.chain.script = Absolute(args.chain.script);
  args.audio = Absolute(args.audio);
  args.host.module = Absolute(args.host.module);

  int64_t frames = -1;
  int64_t firstTimestamp = 0;
  if (ReadsOnlyInOrder(args.input)) {
    // The first description is made with -1, an unknown length, just to learn the frame count; the
    // chain is described again below once that count is settled.
    RunShape probe = DescribeRun(args, -1);
    frames = probe.input.frameCount;
    if (frames < 0) {
      outcome.why = "the length of the input is not known";
      return outcome;
    }
  } else {
    const FrameIndex index = IndexFrames(args.input.input);
    if (!index.exact) {
      outcome.why = "the input cannot be seeked by frame number: " + index.why;
      return outcome;
    }
    frames = index.frameCount;
    firstTimestamp = index.firstTimestamp;
  }
  // A negative limit means none was given. With 5000 frames in the input and a limit of 1200 the
  // plan covers 1200; a limit of 9000 leaves it at 5000.
  if (args.input.frames >= 0) frames = std::min(frames, args.input.frames);
  const RunShape shape = DescribeRun(args, frames);
  if (!shape.why.empty()) {
    outcome.why = shape.why;
    return outcome;
  }
  if (shape.outputFrames < 0) {
    outcome.why = "the chain does not say how many frames it gives";
    return outcome;
  }
  PlannedRun run;
  run.args = args;
  // The settled count replaces the user's limit, so every segment works from the same input
  // length.
  run.args.input.frames = frames;
  run.firstTimestamp = firstTimestamp;
  // A plan in one piece is made first only to learn its unit, which then bounds the segment length
  // from below: with `shortest` 1 and a unit of 5, segments are planned with at least 5 frames.
  const SegmentPlan probe = PlanSegments(shape.reach.steps, frames, shape.outputFrames, 1);
  run.plan = PlanSegments(shape.reach.steps, frames, shape.outputFrames, pieces,
                          std::max(shortest, probe.unit));
  // files[i] belongs to segments[i]; running and joining both rely on the two lists having the
  // same order and length.
  for (size_t i = 0; i < run.plan.segments.size(); ++i)
    run.files.push_back(SegmentFileName(planPath, i, args.output));
  outcome.run = std::move(run);
  return outcome;
}

// Callers use this only when carriedBy is not empty, since the sentence takes its subject from
// those names.
std::string CarriedNote(const SegmentPlan& plan) {
  std::string names;
  for (const std::string& name : plan.carriedBy) names += (names.empty() ? "" : ", ") + name;
  return names + " keeps state from further back than a segment's pre-roll (" +
         std::to_string(plan.preRoll) +
         " frames): frames just after a cut may differ slightly from a run in one piece";
}

PlannedRun ReadPlan(const std::string& path) {
  const JsonValue json = ReadJsonFile(path);
  try {
    return PlanFromJson(json);
  } catch (const JsonError& error) {
    throw InputError(path + ": " + error.what());
  }
}

std::string SegmentOutputPath(const PlannedRun& run, const std::string& planPath, size_t k) {
  // "null" is an output of its own, not a file name, so it must not be turned into a path beside
  // the plan.
  return run.args.output == "null" ? "null" : PathBesidePlan(planPath, run.files[k]);
}

// Runs segment `k` of the plan into its file and leaves its record beside it.
void RunPlannedSegment(const PlannedRun& run, const std::string& planPath, size_t k,
                       const std::function<void(int64_t)>& progress, int decoderThreads) {
  const Segment& segment = run.plan.segments[k];
  RunArgs args = run.args;
  args.output = SegmentOutputPath(run, planPath, k);
  const std::string record = RecordPathOf(PathBesidePlan(planPath, run.files[k]));
  std::remove(record.c_str());  // a failed run again must not leave the old record standing

  SegmentRecord done;
  done.segment = static_cast<int64_t>(k);
  SegmentWork work;
  work.firstFrame = segment.feedFirst;
  work.firstTimestamp = run.firstTimestamp;
  work.feedEnd = segment.feedEnd;
  work.wholeFrames = run.plan.inputFrames;
  // Feeding starts early to give the chain its pre-roll, and the outputs that come before the
  // segment's own are skipped: outFirst 1000 with feedOutFirst 960 skips 40.
  work.skip = segment.outFirst - segment.feedOutFirst;
  work.keep = segment.frames();
  // The index counts from the segment's first own frame. The tests are separate because in a
  // segment of one frame the same frame is both first and last. Index `keep` is one past the end:
  // it belongs to the next segment, and JoinPlan compares its hash with that segment's first.
  work.inspect = [&](int64_t index, const Frame& frame) {
    if (index == 0) done.first = FrameHashText(FrameHash(frame));
    if (index == work.keep - 1) done.last = FrameHashText(FrameHash(frame));
    if (index == work.keep) done.next = FrameHashText(FrameHash(frame));
  };
  work.progress = progress;
  work.decoderThreads = decoderThreads;
  done.frames = RunSegmentWork(args, work);
  // The record is written last, so its presence shows that the segment ran to its end. A "null"
  // output leaves no file to join and needs no record.
  if (args.output != "null") WriteJsonFile(record, RecordToJson(done));
}

// Checks the records of every segment, then joins the files into `output`.
void JoinPlan(const PlannedRun& run, const std::string& planPath, const std::string& output,
              const HostArgs& host) {
  const std::optional<OutputKind> kind = OutputKindOf(output);
  if (!kind || !JoinableKind(*kind))
    throw UsageError("segments are joined into .y4m, .raw/.yuv/.rgb, .mkv, .avi or .mp4 files");
  // Segments are joined as files of one kind, so the extensions must agree exactly; .MKV does not
  // match .mkv.
  if (fs::path(output).extension() != fs::path(run.files.front()).extension())
    throw UsageError("the segments were written as " +
                     fs::path(run.files.front()).extension().string() + " files, not " +
                     fs::path(output).extension().string());
  std::vector<SegmentRecord> records;
  std::vector<std::string> files;
  // Every file and record is checked before the output is opened, so an incomplete set of segments
  // stops the join without touching an existing output.
  for (size_t k = 0; k < run.plan.segments.size(); ++k) {
    const std::string file = PathBesidePlan(planPath, run.files[k]);
    const std::string recordPath = RecordPathOf(file);
    if (!fs::exists(file) || !fs::exists(recordPath))
      throw InputError("segment " + std::to_string(k) + " (" + file + ") is not complete");
    SegmentRecord record;
    try {
      record = RecordFromJson(ReadJsonFile(recordPath));
    } catch (const JsonError& error) {
      throw InputError(recordPath + ": " + error.what());
    }
    // The index is compared as well as the length, so a record that belongs to another segment is
    // refused even when both have the same number of frames.
    if (record.segment != static_cast<int64_t>(k) || record.frames != run.plan.segments[k].frames())
      throw InputError("segment " + std::to_string(k) + " (" + file + ") has " +
                       std::to_string(record.frames) + " frames, not " +
                       std::to_string(run.plan.segments[k].frames()));
    records.push_back(record);
    files.push_back(file);
  }
  int64_t differing = 0;
  // There is one cut fewer than there are records. Writing the test as k + 1 < size also avoids
  // the unsigned wraparound that size - 1 would give for an empty list.
  for (size_t k = 0; k + 1 < records.size(); ++k) {
    // An empty `next` means segment k saw no frame past its end, so there is nothing to compare at
    // this cut.
    if (records[k].next.empty() || records[k].next == records[k + 1].first) continue;
    // Without carried state both sides of a cut must compute the same frame, so a difference is an
    // error. With it small differences are expected and are only counted for the note below.
    if (run.plan.carriedBy.empty())
      throw InputError("segments " + std::to_string(k) + " and " + std::to_string(k + 1) +
                       " do not meet: the first frame of " + std::to_string(k + 1) +
                       " is not the frame that follows " + std::to_string(k));
    ++differing;
  }
  if (differing > 0)
    Note(host, std::to_string(differing) + " of " + std::to_string(records.size() - 1) +
                   " cuts show a frame unlike the single run's (" + CarriedNote(run.plan) + ")");
  std::vector<std::string> soundNotes;
  // Sound is taken from the original input or the --audio file, not from the segments. The rate of
  // 25 passed below has no effect, because OpenSound uses the rate only together with stretches.
  const SoundArgs soundArgs{run.args.input.input, !run.args.input.raw.empty(), run.args.audio,
                            run.args.noAudio};
  CheckSoundArgs(soundArgs, output);
  // The whole input's sound: no edit list reaches a plan.
  std::unique_ptr<AudioStreams> sound =
      OpenSound(soundArgs, output, std::nullopt, Rational{25, 1}, soundNotes);
  for (const std::string& note : soundNotes) Note(host, note);
  const std::vector<int64_t> counts = JoinSegmentFiles(files, output, *kind, std::move(sound));
  for (size_t k = 0; k < counts.size(); ++k) {
    // A negative count is not compared. On a mismatch the output has already been written, so it
    // is removed before the error is thrown.
    if (counts[k] >= 0 && counts[k] != records[k].frames) {
      std::remove(output.c_str());
      throw InputError(files[k] + " holds " + std::to_string(counts[k]) + " frames, not " +
                       std::to_string(records[k].frames));
    }
  }
}

// A worker process running one segment.
struct Worker {
  // Becomes -1 again, like `progress`, once Reap has collected the process.
  pid_t pid = -1;
  int progress = -1;  // read end of its progress pipe
  size_t segment = 0;
  // The latest count the worker reported, not a sum of its reports.
  int64_t written = 0;
  std::string pending;  // a progress line not yet complete
};

Worker StartWorker(const std::string& program, const std::string& planPath, size_t segment,
                   int decoderThreads) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  // The argument strings are built before the fork, so the child only has to redirect its output
  // and call execv.
  const std::string number = std::to_string(segment);
  const std::string threads = std::to_string(decoderThreads);
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // The worker's standard output becomes the pipe, which is where --report-progress prints its
    // numbers.
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    const char* argv[] = {program.c_str(),
                          "run",
                          "--plan",
                          planPath.c_str(),
                          "--segment",
                          number.c_str(),
                          "--report-progress",
                          "--decoder-threads",
                          threads.c_str(),
                          nullptr};
    execv(program.c_str(), const_cast<char* const*>(argv));
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the parent, and the non-zero code makes Reap report a failure.
    _exit(127);
  }
  // The parent must drop its own write end, or reading would not reach end of file when the worker
  // exits.
  close(pipeEnds[1]);
  // ReadProgress reads until nothing is left, which on a blocking pipe would hold up the whole
  // loop on one silent worker.
  fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  Worker worker;
  worker.pid = pid;
  worker.progress = pipeEnds[0];
  worker.segment = segment;
  return worker;
}

// Reads what the worker reported; false at the end of its pipe.
bool ReadProgress(Worker& worker) {
  char buffer[256];
  for (;;) {
    const ssize_t got = read(worker.progress, buffer, sizeof buffer);
    if (got == 0) return false;
    // EAGAIN means the pipe is drained for now and EINTR that a later call can go on; other errors
    // count as the end of the pipe.
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    worker.pending.append(buffer, static_cast<size_t>(got));
    size_t line;
    // A read may end in the middle of a number: "12" followed by "8\n" must give 128, so only text
    // up to a newline is parsed and the rest waits in `pending`.
    while ((line = worker.pending.find('\n')) != std::string::npos) {
      worker.written = std::strtoll(worker.pending.substr(0, line).c_str(), nullptr, 10);
      worker.pending.erase(0, line + 1);
    }
  }
}

// Waits for a worker to end; true when it succeeded. A worker asked to stop that is still
// there after `grace` is ended.
bool Reap(Worker& worker, std::chrono::milliseconds grace = std::chrono::milliseconds::max()) {
  int status = 0;
  // The maximum grace stands for no deadline and is handled apart, because adding it to the
  // current time would overflow.
  const auto deadline = grace == std::chrono::milliseconds::max()
                            ? std::chrono::steady_clock::time_point::max()
                            : std::chrono::steady_clock::now() + grace;
  for (;;) {
    const pid_t done = waitpid(worker.pid, &status, WNOHANG);
    if (done == worker.pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(worker.pid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait may block; it also collects the process
      // so that no zombie remains.
      while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (worker.progress >= 0) close(worker.progress);
  worker.progress = -1;
  worker.pid = -1;
  // A worker ended by a signal did not exit by itself and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Removes a directory of segments, whatever happens to the run.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(std::string path) : path_(std::move(path)) {
    std::error_code error;
    // create_directory returns false for a directory that already exists, so that is refused too.
    // As the constructor then throws, the destructor does not run and the existing directory is
    // kept.
    if (!fs::create_directory(path_, error))
      throw OutputError("cannot create " + path_ + ": " + error.message());
  }
  ~ScratchDirectory() {
    std::error_code error;
    // The error_code form reports failures without throwing, which matters in a destructor that
    // may run while another exception is in flight.
    fs::remove_all(path_, error);
  }
  // A copy would remove the directory while the other object still uses it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs every segment of the plan with at most `jobs` workers at once.
void RunWorkers(const PlannedRun& run, const std::string& planPath, int jobs,
                ProgressMeter& meter) {
  const std::string program = ProgramPath();
  // The workers share the processors: each decoder gets its part of them.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // With 16 processors and 4 jobs each decoder gets 4 threads; with 4 processors and 8 jobs the
  // division gives 0, which is raised to 1.
  const int decoderThreads = std::max(1, processors / std::max(1, jobs));
  std::vector<Worker> running;
  size_t next = 0, finished = 0;
  int64_t writtenByFinished = 0;
  std::optional<size_t> failed;
  // All workers are signalled before the first wait, so they shut down at the same time. Clearing
  // the list makes a second call harmless, which happens when Interrupted is thrown below and
  // caught at the end of this function.
  auto stopAll = [&] {
    for (Worker& worker : running) kill(worker.pid, SIGTERM);
    for (Worker& worker : running) Reap(worker, kStopGrace);
    running.clear();
  };
  try {
    while (finished < run.plan.segments.size()) {
      while (!failed && running.size() < static_cast<size_t>(jobs) &&
             next < run.plan.segments.size())
        running.push_back(StartWorker(program, planPath, next++, decoderThreads));
      if (running.empty()) break;
      std::vector<pollfd> fds;
      for (const Worker& worker : running) fds.push_back({worker.progress, POLLIN, 0});
      // The timeout lets the loop notice a stop request even when no worker reports. The result is
      // not needed, since each pipe is then read without blocking.
      poll(fds.data(), fds.size(), 100);
      if (StopRequested().load()) {
        stopAll();
        throw Interrupted();
      }
      // The index moves on only when the worker stays; after an erase the next worker has already
      // moved into position i.
      for (size_t i = 0; i < running.size();) {
        if (ReadProgress(running[i])) {
          ++i;
          continue;
        }
        Worker worker = running[i];
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        if (!Reap(worker) && !failed) failed = worker.segment;
        // The planned length is added instead of the last report, because workers report in steps
        // and may end without reporting their final frames.
        writtenByFinished += run.plan.segments[worker.segment].frames();
        ++finished;
      }
      if (failed) {
        stopAll();
        break;
      }
      int64_t written = writtenByFinished;
      for (const Worker& worker : running) written += worker.written;
      meter.Update(written, written);
    }
  } catch (...) {
    stopAll();
    throw;
  }
  // Ctrl-C in a terminal reaches the workers as well and may make them fail, so the stop request
  // is checked before the failure is reported.
  if (StopRequested().load()) throw Interrupted();
  if (failed) throw std::runtime_error("segment " + std::to_string(*failed) + " failed");
}

}  // namespace

int DefaultJobCount(int64_t bytesPerFrame) {
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int64_t available = MemoryAvailable();
  if (available < 0) return processors;
  // A 1920x1080 frame at 4 bytes a pixel has 8294400 bytes, so a worker is counted as 498794496
  // bytes; 4 GiB available then gives 8 workers, or fewer if there are fewer processors. The base
  // amount keeps the divisor above zero.
  const int64_t perWorker = kWorkerBaseBytes + kWorkerFrames * std::max<int64_t>(0, bytesPerFrame);
  const auto fit = static_cast<int>(std::clamp<int64_t>(available / perWorker, 1, INT_MAX));
  return std::min(processors, fit);
}

int PlanCommand(const PlanArgs& args, FILE* out) {
  if (args.plan.empty()) throw UsageError("no plan file (-o plan.json)");
  if (args.segments < 1) throw UsageError("--segments wants at least 1");
  RunArgs run = args.run;
  // Only the extension matters here: it selects the output kind, while the real names come from
  // SegmentFileName.
  run.output = "segment." + args.segmentKind;
  const std::optional<OutputKind> kind = OutputKindOf(run.output);
  if (!kind || !JoinableKind(*kind))
    throw UsageError("--segment-kind: one of mkv, avi, mp4, y4m, raw");
  if (run.encoder.Given() && !IsEncodedOutput(*kind))
    throw UsageError(
        "--codec, --crf, --preset, --codec-opt and --threads apply to mkv, avi "
        "and mp4 segments");
  const std::string planPath = Absolute(args.plan);
  PlanOutcome outcome = MakePlan(run, args.segments, 1, planPath);
  if (!outcome.run) throw UsageError("the run cannot be cut into segments: " + outcome.why);
  const PlannedRun& planned = *outcome.run;
  if (!planned.plan.carriedBy.empty()) Note(args.run.host, CarriedNote(planned.plan));
  WriteJsonFile(planPath, PlanToJson(planned));
  const std::string program = ShellWord(ProgramPath());
  // The program and plan paths are quoted for the shell, so each line can be run as it stands even
  // when a path contains spaces.
  for (size_t k = 0; k < planned.plan.segments.size(); ++k)
    std::fprintf(out, "%s run --plan %s --segment %zu\n", program.c_str(),
                 ShellWord(planPath).c_str(), k);
  Note(args.run.host, std::to_string(planned.plan.segments.size()) + " segments of " +
                          std::to_string(planned.plan.inputFrames) + " frames in " + planPath +
                          "; then: tovra join " + args.plan + " -o OUTPUT." + args.segmentKind);
  return kExitSuccess;
}

int RunSegmentCommand(const SegmentArgs& args) {
  const PlannedRun run = ReadPlan(args.plan);
  if (args.segment < 0 || static_cast<size_t>(args.segment) >= run.plan.segments.size())
    throw UsageError("--segment " + std::to_string(args.segment) + ": the plan has segments 0 to " +
                     std::to_string(run.plan.segments.size() - 1));
  std::function<void(int64_t)> progress;
  int64_t reported = -1;
  if (args.reportProgress) {
    // `reported` starts at -1, so with one call per frame the lines come at 7, 15, 23 and so on.
    // The remaining frames go unreported, which RunWorkers makes up for when the worker ends.
    progress = [&](int64_t written) {
      // Every few frames is enough for one line on the terminal.
      if (written - reported < 8) return;
      reported = written;
      std::fprintf(stdout, "%lld\n", static_cast<long long>(written));
      // Output to a pipe is buffered in blocks, so without the flush the parent would see the
      // numbers late.
      std::fflush(stdout);
    };
  }
  RunPlannedSegment(run, Absolute(args.plan), static_cast<size_t>(args.segment), progress,
                    args.decoderThreads);
  return kExitSuccess;
}

int JoinCommand(const JoinArgs& args) {
  const PlannedRun run = ReadPlan(args.plan);
  JoinPlan(run, Absolute(args.plan), args.output, args.host);
  Note(args.host, "joined " + std::to_string(run.plan.segments.size()) + " segments (" +
                      std::to_string(run.plan.outputFrames) + " frames) into " + args.output);
  return kExitSuccess;
}

std::optional<RunTotals> RunInSegments(const RunArgs& args) {
  // Only a request for more than one job earns a note; with the default, falling back to one piece
  // is silent.
  const bool asked = args.jobs > 1;
  auto inOnePiece = [&](const std::string& why) -> std::optional<RunTotals> {
    if (asked) Note(args.host, "running in one piece: " + why);
    return std::nullopt;
  };
  if (args.jobs == 1) return std::nullopt;
  const std::optional<OutputKind> kind = OutputKindOf(args.output);
  if (!kind || !(JoinableKind(*kind) || *kind == OutputKind::Discard))
    return inOnePiece("the output " + args.output + " cannot be joined from segments");
  if (!args.preview.empty()) return inOnePiece("a preview is asked for");
  if (args.input.input == "-") return inOnePiece("standard input cannot be cut");
  // Inputs read only in order would be read up to every segment's start: cut them only when
  // asked to.
  if (args.jobs <= 0 && ReadsOnlyInOrder(args.input)) return std::nullopt;

  const fs::path output(args.output == "null" ? "tovra-null" : args.output);
  // The directory lies beside the output, and the process number keeps runs apart: out/clip.mkv in
  // process 42 gives out/.clip.mkv.tovra-42.segments.
  const std::string scratch =
      (output.parent_path() /
       ("." + output.filename().string() + ".tovra-" + std::to_string(getpid()) + ".segments"))
          .string();
  const std::string planPath = Absolute(scratch + "/plan.json");
  RunArgs cut = args;
  if (*kind != OutputKind::Discard) cut.output = "segment" + output.extension().string();

  int jobs = args.jobs;
  int64_t shortest = 1;
  if (jobs <= 0) {
    // Without --jobs the input is cut only when it is long enough to gain from it.
    jobs = DefaultJobCount(0);
    shortest = kShortestDefaultSegment;
  }
  PlanOutcome outcome;
  try {
    outcome = MakePlan(cut, jobs, shortest, planPath);
    // The frame size is known only after planning, so the number of workers is lowered here, at 4
    // bytes a pixel. The number of segments stays as planned; RunWorkers starts the surplus ones
    // as others finish.
    if (outcome.run && args.jobs <= 0 && outcome.run->plan.segments.size() > 1) {
      const RunShape shape = DescribeRun(outcome.run->args, outcome.run->plan.inputFrames);
      jobs = std::min(jobs, DefaultJobCount(int64_t{shape.input.width} * shape.input.height * 4));
    }
  } catch (const std::exception&) {
    // The run in one piece reports what is wrong with the input or the chain.
    return std::nullopt;
  }
  if (!outcome.run) return inOnePiece(outcome.why);
  PlannedRun& run = *outcome.run;
  if (run.plan.segments.size() < 2) return inOnePiece("the input is too short to cut");
  if (jobs < 2) return inOnePiece("memory is short");
  // Created only after the last return to a run in one piece. It lives until this function ends,
  // so the segment files remain for JoinPlan and are removed on errors too.
  ScratchDirectory directory(scratch);
  if (!run.plan.carriedBy.empty()) Note(args.host, CarriedNote(run.plan));
  // Workers read the plan from this file, so it must be complete before the first one starts.
  WriteJsonFile(planPath, PlanToJson(run));

  const bool showProgress = !args.host.quiet && isatty(STDERR_FILENO);
  ProgressMeter meter(showProgress, run.plan.outputFrames);
  try {
    RunWorkers(run, planPath, jobs, meter);
    if (args.output != "null") JoinPlan(run, planPath, args.output, args.host);
  } catch (...) {
    // The progress line is cleared before the error travels on, so that a message does not land on
    // the same line.
    meter.Clear();
    throw;
  }
  meter.Clear();
  const double seconds = meter.seconds();
  if (!args.host.quiet)
    std::fprintf(stderr,
                 "tovra: %lld frames in -> %lld frames out -> %s in %.2f s (%.0f fps), %zu "
                 "segments on %d jobs\n",
                 static_cast<long long>(run.plan.inputFrames),
                 static_cast<long long>(run.plan.outputFrames), args.output.c_str(), seconds,
                 seconds > 0 ? static_cast<double>(run.plan.outputFrames) / seconds : 0.0,
                 run.plan.segments.size(), jobs);
  return RunTotals{run.plan.outputFrames, seconds};
}

}  // namespace tovra
