// tovra configure's Qt front end lives in a library of its own, which tovra loads only when a
// dialog is to be shown: every other command starts without mapping the Qt libraries.
#pragma once

#include <cstdio>

#include "tovra/cli_commands.h"

namespace tovra {

// Opens the filter's dialog over the clip, with the preview window beside it.
int ConfigureWithDialogs(const ConfigureArgs& args, FILE* out);

// The library's one exported function, which runs ConfigureWithDialogs.
inline constexpr char kConfigureEntryName[] = "tovra_configure_with_dialogs";
using ConfigureEntry = int (*)(const ConfigureArgs* args, FILE* out);

}  // namespace tovra
