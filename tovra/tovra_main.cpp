// tovra: the command-line host of the TOVRA filter module.
#include "tovra/cli_app.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, which draws the plots' text under cairo, keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) { return tovra::RunCommandLine(argc, argv); }
