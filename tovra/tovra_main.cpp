// tovra: the command-line host of the TOVRA filter module.
#include "tovra/cli_app.h"

int main(int argc, char** argv) { return tovra::RunCommandLine(argc, argv); }
