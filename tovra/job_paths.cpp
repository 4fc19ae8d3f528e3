/*
 * Turns paths saved on a Windows machine into paths on this one. ParsePathMapping brings the
 * Windows side of a --map option into a normal form, and LocalPath compares a path in that same
 * form with the mapped folders. The remainder is then cut from the path as written, so its letter
 * case survives.
 */
#include "tovra/job_paths.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tovra/cli_errors.h"

namespace tovra {

namespace {

// Lower case with backslashes, for comparing Windows names.
std::string WindowsKey(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return path;
}

}  // namespace

bool IsWindowsPath(const std::string& path) {
  const bool drive =
      path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || (!path.empty() && path[0] == '\\');
}

PathMapping ParsePathMapping(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
    throw UsageError("--map wants WINDOWS=LOCAL, e.g. 'C:\\capture=/srv/capture', not '" + text +
                     "'");
  PathMapping mapping{WindowsKey(text.substr(0, equals)), text.substr(equals + 1)};
  if (!IsWindowsPath(mapping.windows))
    throw UsageError("--map '" + text + "': the left side is not a Windows path (C:\\... or " +
                     "\\\\server\\share)");
  // "c:\capture\" becomes "c:\capture" and "c:\" becomes "c:", but a backslash that follows
  // another one stays.
  while (mapping.windows.size() > 1 && mapping.windows.back() == '\\' &&
         mapping.windows[mapping.windows.size() - 2] != '\\')
    mapping.windows.pop_back();
  while (mapping.local.size() > 1 && mapping.local.back() == '/') mapping.local.pop_back();
  return mapping;
}

std::string LocalPath(const std::string& path, const std::vector<PathMapping>& mappings) {
  if (!IsWindowsPath(path)) {
    // An absolute local path keeps its backslashes, since they are ordinary name characters on
    // POSIX systems.
    if (path.find('\\') == std::string::npos || path.front() == '/') return path;
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
  }
  const std::string key = WindowsKey(path);
  const PathMapping* best = nullptr;
  for (const PathMapping& mapping : mappings) {
    const std::string& folder = mapping.windows;
    // The match must end at a folder boundary: "c:\capture" covers "c:\capture\a.avi" but not
    // "c:\capture2\a.avi".
    const bool inside =
        key.compare(0, folder.size(), folder) == 0 &&
        (key.size() == folder.size() || key[folder.size()] == '\\' || folder.back() == '\\');
    // Of two equally long matches the earlier mapping wins.
    if (inside && (!best || folder.size() > best->windows.size())) best = &mapping;
  }
  if (!best)
    throw std::runtime_error(path + " is a Windows path that no --map covers (e.g. --map '" +
                             path.substr(0, path.find_first_of("\\/", 3)) + "=/local/folder')");
  // WindowsKey replaces characters one for one, so a length measured in the key fits the path too.
  // With c:\capture mapped to /srv/capture, "C:\Capture\Day1\A.avi" gives
  // "/srv/capture/Day1/A.avi".
  std::string rest = path.substr(best->windows.size());
  std::replace(rest.begin(), rest.end(), '\\', '/');
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  if (rest.empty()) return best->local;
  return best->local + (best->local.back() == '/' ? "" : "/") + rest;
}

}  // namespace tovra
