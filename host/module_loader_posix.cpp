// dlopen-based DynamicLibrary for Linux and other POSIX systems.
#include <dlfcn.h>

#include "host/dynamic_library.h"
#include "host/host_error.h"

namespace tovra {

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path) {
  // RTLD_LOCAL keeps the module's symbols out of the global scope, as a plug-in's should be.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw HostError(HostError::Kind::Loading,
                    "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error"));
  }
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace tovra
