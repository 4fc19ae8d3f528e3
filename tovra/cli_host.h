// Setting up the host for a command: the module file, the interface version, the processor
// features reported to the filters and the frame layout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/filter_module.h"
#include "host/frame_buffer.h"
#include "host/host_context.h"

namespace tovra {

struct HostArgs {
  std::string module;        // empty: the module of the tovra program (DefaultModulePath)
  int32_t hostApi = 20;      // interface version offered to the module
  std::string cpu = "auto";  // auto, none, or a list of mmx, isse, sse2
  int32_t pitchPad = 0;      // extra bytes at the end of every frame row
  bool quiet = false;
  bool verbose = false;  // -v: also the script lines tovra passes over
};

struct CpuChoice {
  int32_t flags = 0;
  bool mmxEnabled = false;
};
// Throws UsageError for an unknown name or a feature this processor lacks.
CpuChoice ParseCpuList(const std::string& text);

// The module file of the running program: beside it, or in ../lib/tovra when installed.
std::string DefaultModulePath();
// The same for a program in `programDirectory`; `exists` tells whether a file is there.
std::string ModulePathFor(const std::string& programDirectory,
                          const std::function<bool(const std::string&)>& exists);
// The folder of the running program.
std::string ProgramDirectory();
// A file that comes with a program in `programDirectory`: beside it, or in ../lib/tovra when
// installed there.
std::string ProgramFilePathFor(const std::string& programDirectory, const std::string& fileName,
                               const std::function<bool(const std::string&)>& exists);

// A host and its loaded module; destroy every instance before this.
struct HostSession {
  std::unique_ptr<Host> host;
  std::unique_ptr<FilterModule> module;
  std::string modulePath;
};
// Throws HostError (Loading) when the module cannot be loaded, UsageError for bad arguments.
HostSession OpenHostSession(const HostArgs& args);

// The frame layout the host uses: rows padded by --pitch-pad, bottom-up for old hosts as
// their bitmaps are.
FrameSpacing SpacingFor(const HostArgs& args);

}  // namespace tovra
