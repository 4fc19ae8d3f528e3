// configure in a build without Qt: the command exists and says why it cannot open a dialog.
#include <cstdio>

#include "tovra/cli_commands.h"
#include "tovra/cli_errors.h"

namespace tovra {

int ConfigureCommand(const ConfigureArgs&, FILE*) {
  std::fprintf(stderr,
               "tovra: configure needs the Qt dialogs, and this tovra was built without Qt 6\n");
  return kExitFailure;
}

}  // namespace tovra
