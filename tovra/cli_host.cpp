/*
 * Turns the host options of a command into a loaded filter module. OpenHostSession parses the
 * processor features, makes the host from them and the interface version, picks the module path
 * and loads the module into that host; SpacingFor derives the row layout from the same HostArgs.
 * ProgramFilePathFor chooses between the program's folder and the installed one through a file
 * test passed in as a function, so the choice itself does not touch the disk.
 */
#include "tovra/cli_host.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <sstream>

#include "host/host_error.h"
#include "tovra/cli_errors.h"

namespace tovra {

namespace {

constexpr const char* kModuleFileName = "Filtres_TOVRA.vdf";

struct ProcessorFeatures {
  bool mmx = false, sse = false, sse2 = false;
};

// On a processor other than x86 every field stays false, so "auto" gives no flags and naming a
// feature throws.
ProcessorFeatures DetectFeatures() {
  ProcessorFeatures features;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  features.mmx = __builtin_cpu_supports("mmx");
  features.sse = __builtin_cpu_supports("sse");
  features.sse2 = __builtin_cpu_supports("sse2");
#endif
  return features;
}

}  // namespace

CpuChoice ParseCpuList(const std::string& text) {
  const ProcessorFeatures have = DetectFeatures();
  CpuChoice choice;
  if (text == "none") return choice;
  if (text == "auto") {
    if (have.mmx) choice.flags |= CpuMmx;
    if (have.sse) choice.flags |= CpuIntegerSse | CpuSse;  // SSE brings the integer extensions
    if (have.sse2) choice.flags |= CpuSse2;
    choice.mmxEnabled = have.mmx;
    return choice;
  }
  std::istringstream items(text);
  std::string item;
  // An empty text yields no item and ends like "none". The words "auto" and "none" count only as
  // the whole text: in "mmx,auto" the second item is an unknown feature.
  while (std::getline(items, item, ',')) {
    if (item == "mmx" && have.mmx) {
      choice.flags |= CpuMmx;
      choice.mmxEnabled = true;
    } else if (item == "isse" && have.sse) {
      choice.flags |= CpuIntegerSse;
    } else if (item == "sse2" && have.sse2) {
      // Unlike "auto", a list gets CpuIntegerSse and mmxEnabled only by naming isse and mmx.
      choice.flags |= CpuSse2 | CpuSse;
    } else if (item == "mmx" || item == "isse" || item == "sse2") {
      throw UsageError("--cpu " + item + ": this processor does not have it");
    } else {
      throw UsageError("--cpu: unknown feature '" + item +
                       "' (auto, none, or any of mmx,isse,sse2)");
    }
  }
  return choice;
}

std::string ProgramDirectory() {
  char path[PATH_MAX] = {};
  // readlink writes no terminating zero, so the returned length bounds the text. On failure no
  // slash is found and the folder becomes "."; "/opt/bin/tovra" gives "/opt/bin".
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string program = length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

std::string DefaultModulePath() {
  return ModulePathFor(ProgramDirectory(), [](const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
  });
}

std::string ModulePathFor(const std::string& programDirectory,
                          const std::function<bool(const std::string&)>& exists) {
  return ProgramFilePathFor(programDirectory, kModuleFileName, exists);
}

std::string ProgramFilePathFor(const std::string& programDirectory, const std::string& fileName,
                               const std::function<bool(const std::string&)>& exists) {
  // The build tree keeps the file beside the program; an installed tree keeps it in its
  // lib/tovra folder.
  const std::string beside = programDirectory + "/" + fileName;
  const std::string installed = programDirectory + "/" TOVRA_MODULE_DIR_FROM_PROGRAM "/" + fileName;
  // With neither file present the path beside the program is returned, so a result does not prove
  // that the file exists.
  if (!exists(beside) && exists(installed)) return installed;
  return beside;
}

HostSession OpenHostSession(const HostArgs& args) {
  const CpuChoice cpu = ParseCpuList(args.cpu);
  HostSession session;
  // The module is built on a reference to the host, so the host comes first. It lives on the heap,
  // and its address holds when the session is moved to the caller.
  session.host = std::make_unique<Host>(HostConfig{args.hostApi, cpu.flags, cpu.mmxEnabled});
  session.modulePath = args.module.empty() ? DefaultModulePath() : args.module;
  // A bare file name would make the loader search the library path instead of this directory.
  if (session.modulePath.find('/') == std::string::npos)
    session.modulePath = "./" + session.modulePath;
  session.module = std::make_unique<FilterModule>(*session.host, session.modulePath);
  if (session.module->initResult() != 0)
    throw HostError(HostError::Kind::Loading, "the filter module " + session.modulePath +
                                                  " refused to start (entry answered " +
                                                  std::to_string(session.module->initResult()) +
                                                  ")");
  return session;
}

FrameSpacing SpacingFor(const HostArgs& args) {
  FrameSpacing spacing;
  spacing.padding = args.pitchPad;
  spacing.bottomUp = args.hostApi < 12;
  return spacing;
}

}  // namespace tovra
