// The randomised soak of every filter the module registers.
//
//   tovra_soak [--module FILE] [--seed S] [--first K] [--cases N] [--filter NAME] [--verbose]
//
// runs cases K .. K+N-1 of seed S (default: the module beside the build, seed 1, cases 0..99)
// and prints, for every case that fails, what broke, the choices it made and the one command
// that runs it again (--verbose prints the choices of every case). A crash or sanitizer report
// prints that command too.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/soak/soak_case.h"

// Weak, so the program links with or without a sanitizer runtime. Without one the address is null,
// which is why main tests it before the call.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The command that reruns the case in progress, ready for a crash handler to write out.
char currentCase[1024];

// Runs inside a signal handler, so it keeps to write and strlen on a buffer filled beforehand:
// printf or a std::string could take a lock or allocate in the middle of the crash.
void PrintCurrentCase() {
  const char prefix[] = "\nsoak: crashed in case: ";
  (void)!write(2, prefix, sizeof prefix - 1);
  (void)!write(2, currentCase, std::strlen(currentCase));
  (void)!write(2, "\n", 1);
}

// Puts the default action back before raising the signal again, so the process still ends by that
// signal and its parent sees a crash, not an exit code. Without the reset the raise would lead
// back here.
void OnFatalSignal(int signal) {
  PrintCurrentCase();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

struct Options {
  std::string program;
  std::string module = TOVRA_MODULE_PATH;
  uint64_t seed = 1;
  uint64_t first = 0;
  uint64_t cases = 100;
  std::string filter;
  bool verbose = false;
};

// Exit code 2 means the soak could not run, here or after an exception in main; 1 is kept for a
// soak that ran and had failing cases.
[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "tovra_soak: %s\nusage: tovra_soak [--module FILE] [--seed S] [--first K] "
               "[--cases N] [--filter NAME] [--verbose]\n",
               problem);
  std::exit(2);
}

// Apart from --verbose each flag takes the next argument as its value, whatever it looks like. The
// value is fetched before the name is looked up, so an unknown flag at the end is reported as a
// missing value. A repeated flag keeps its last value.
Options Parse(int argc, char** argv) {
  Options options;
  options.program = argv[0];
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--verbose") {
      options.verbose = true;
      continue;
    }
    if (i + 1 >= argc) Usage(("missing value after " + flag).c_str());
    const char* value = argv[++i];
    char* end = nullptr;
    // strtoull leaves `end` at the first character it did not read, so "12x" is refused at the x.
    // An empty value needs its own test, because there `*end` is the terminator too.
    auto number = [&] {
      const unsigned long long n = std::strtoull(value, &end, 10);
      if (*value == '\0' || *end != '\0') Usage(("not a number: " + std::string(value)).c_str());
      return static_cast<uint64_t>(n);
    };
    if (flag == "--module") {
      options.module = value;
    } else if (flag == "--seed") {
      options.seed = number();
    } else if (flag == "--first") {
      options.first = number();
    } else if (flag == "--cases") {
      options.cases = number();
    } else if (flag == "--filter") {
      options.filter = value;
    } else {
      Usage(("unknown option " + flag).c_str());
    }
  }
  return options;
}

// The filter belongs in the command because it restricts the pick: the same seed and index without
// it may choose another filter. The quotes keep names with spaces, such as Remove Frames, in one
// shell argument.
std::string Reproduce(const Options& o, uint64_t index) {
  std::string line = o.program + " --module '" + o.module + "' --seed " + std::to_string(o.seed) +
                     " --first " + std::to_string(index) + " --cases 1";
  if (!o.filter.empty()) line += " --filter '" + o.filter + "'";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, &OnFatalSignal);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&PrintCurrentCase);

  // Random adds 1 to the stream number, so this one becomes 0 while case k uses k + 1. The
  // generator behind the files thus depends on the seed alone, and a single rerun case starts from
  // the same one as the full soak.
  tovra::soak::Random fileRandom(options.seed, ~uint64_t{0});
  const tovra::soak::ScriptFiles files(fileRandom);
  const tovra::soak::ModuleFactory makeModule = [&](const tovra::Host& host) {
    return std::make_unique<tovra::FilterModule>(host, options.module);
  };

  struct Tally {
    uint64_t cases = 0, starts = 0, refusals = 0, frames = 0;
  };
  std::map<std::string, Tally> tallies;
  uint64_t failures = 0;
  for (uint64_t index = options.first; index < options.first + options.cases; ++index) {
    // Written before the case starts, so the crash handler finds a finished text and has nothing
    // to build. A command over 1023 characters is cut to fit.
    std::snprintf(currentCase, sizeof currentCase, "%s", Reproduce(options, index).c_str());
    tovra::soak::CaseResult result;
    // A broken case comes back in the result and the loop goes on; an exception ends the whole
    // soak at once, without the summary.
    try {
      result = tovra::soak::RunSoakCase(makeModule, files, options.seed, index, options.filter);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tovra_soak: %s\n", error.what());
      return 2;
    }
    // The first case of a filter creates its zeroed entry. Counting comes before the check for
    // failure, so failed cases are in the tallies as well.
    Tally& tally = tallies[result.filter];
    ++tally.cases;
    tally.starts += static_cast<uint64_t>(result.starts);
    tally.refusals += static_cast<uint64_t>(result.refusals);
    tally.frames += static_cast<uint64_t>(result.frames);
    if (options.verbose)
      std::printf("case %llu: %s\n", static_cast<unsigned long long>(index),
                  result.description.c_str());
    if (!result.failed) continue;
    ++failures;
    std::printf("soak FAILED: %s: %s\n  case: %s\n  reproduce: %s\n", result.filter.c_str(),
                result.failure.c_str(), result.description.c_str(), currentCase);
  }
  Tally total;
  for (const auto& [name, tally] : tallies) {
    std::printf("  %-32s %6llu cases %6llu starts %6llu refused %8llu frames\n", name.c_str(),
                static_cast<unsigned long long>(tally.cases),
                static_cast<unsigned long long>(tally.starts),
                static_cast<unsigned long long>(tally.refusals),
                static_cast<unsigned long long>(tally.frames));
    total.cases += tally.cases;
    total.starts += tally.starts;
    total.refusals += tally.refusals;
    total.frames += tally.frames;
  }
  std::printf(
      "soak: seed %llu, cases %llu..%llu: %llu cases, %llu starts (%llu refused), %llu "
      "frames, %llu failed\n",
      static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.first),
      static_cast<unsigned long long>(options.first + options.cases - 1),
      static_cast<unsigned long long>(total.cases), static_cast<unsigned long long>(total.starts),
      static_cast<unsigned long long>(total.refusals),
      static_cast<unsigned long long>(total.frames), static_cast<unsigned long long>(failures));
  return failures == 0 ? 0 : 1;
}
