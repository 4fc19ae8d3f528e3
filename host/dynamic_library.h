// Opening a shared library file and finding its symbols. The one platform-specific piece of the
// host: module_loader_posix.cpp implements it with dlopen, a Windows build swaps in LoadLibrary.
#pragma once

#include <string>

namespace tovra {

class DynamicLibrary {
 public:
  // Throws HostError (Kind::Loading) with the system's reason when the file cannot be opened.
  explicit DynamicLibrary(const std::string& path);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Address of an exported symbol, or null when the library does not export it.
  void* Symbol(const char* name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace tovra
