// configure loads the Qt dialogs library beside the program (or in ../lib/tovra when installed)
// and hands the command to it; a tovra without that library says so and runs everything else.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tovra/cli_configure.h"
#include "tovra/cli_errors.h"
#include "tovra/cli_host.h"

namespace tovra {

int ConfigureCommand(const ConfigureArgs& args, FILE* out) {
  const std::string path =
      ProgramFilePathFor(ProgramDirectory(), TOVRA_QT_DIALOGS_FILE, [](const std::string& file) {
        std::error_code error;
        return std::filesystem::is_regular_file(file, error);
      });
  // Kept loaded until the program ends: Qt leaves work for its exit handlers.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = library != nullptr ? dlsym(library, kConfigureEntryName) : nullptr;
  if (entry == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "tovra: configure needs the Qt dialogs library: %s\n",
                 why != nullptr ? why : path.c_str());
    return kExitFailure;
  }
  return reinterpret_cast<ConfigureEntry>(entry)(&args, out);
}

}  // namespace tovra
