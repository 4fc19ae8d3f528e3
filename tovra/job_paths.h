// Paths in a job list are the Windows paths of the machine that saved it; --map 'C:\capture=
// /srv/capture' says where such a folder is here. Windows names are matched without regard to
// case or slash direction, the longest mapped folder first.
#pragma once

#include <string>
#include <vector>

namespace tovra {

struct PathMapping {
  std::string windows;  // "c:\capture": lower case, backslashes, no trailing backslash
  std::string local;    // "/srv/capture"
};

// Reads "WINDOWS=LOCAL" (split at the first '='). Throws UsageError when a side is empty or
// the Windows side is not a drive or network path.
PathMapping ParsePathMapping(const std::string& text);

// True for "C:\...", "C:/...", "\\server\share\..." and "\rooted".
bool IsWindowsPath(const std::string& path);

// The local path of a job's path: a Windows path through the mappings (a std::runtime_error
// when none covers it), a relative path with its backslashes made slashes, any other as it is.
std::string LocalPath(const std::string& path, const std::vector<PathMapping>& mappings);

}  // namespace tovra
