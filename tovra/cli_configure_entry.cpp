// The exported entry of the Qt dialogs library; everything else in it stays hidden, so that
// its copies of the host code never stand in for the program's own.
#include "tovra/cli_configure.h"

extern "C" __attribute__((visibility("default"))) int tovra_configure_with_dialogs(
    const tovra::ConfigureArgs* args, FILE* out) {
  return tovra::ConfigureWithDialogs(*args, out);
}
