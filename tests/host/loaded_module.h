// Shared by the host tests: the module file under test and the full table of its filter names,
// in registry order (filters join the module one by one; tests check those present).
#pragma once

#include <array>
#include <string_view>

#include "host/tovra_host.h"

namespace tovra::testing {

inline constexpr const char* kModulePath = TOVRA_MODULE_PATH;

inline constexpr std::array<std::string_view, 18> kFullTableNames = {
    "Deinterlace v3.1.0",    "Sat/Hue/Bright/Contr v2.3.1",
    "IVTC v4.4.0",           "IVTC Manual v2.2.0",
    "Field Shift v2.3.0",    "Correct Frame Rate Blur v2.1.0",
    "Deinterlace II v2.1.0", "InterlaceMotion v2.1.0",
    "Median v2.2.0",         "Smart Deinterlace v2.1.0",
    "VHS I v2.1.0",          "VHS II v2.1.0",
    "Wide Sreen v2.1.0",     "Auto YUY2 v1.2.0",
    "VHS III v2.1.0",        "Chroma Shift v1.2.1",
    "Add Border v1.0.0",     "Remove Frames v1.0.0",
};

// Index of `name` in the full table, or -1.
inline int FullTableIndex(std::string_view name) {
  for (size_t i = 0; i < kFullTableNames.size(); ++i)
    if (kFullTableNames[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace tovra::testing
