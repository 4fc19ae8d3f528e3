// The tovra command line: parsing with CLI11, running the command, and turning failures into
// one-line messages and exit codes (0 done, 1 failed, 2 wrong usage, 130 interrupted).
#pragma once

namespace tovra {

int RunCommandLine(int argc, char** argv);

}  // namespace tovra
