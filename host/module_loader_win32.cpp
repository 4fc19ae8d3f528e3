// LoadLibrary-based DynamicLibrary for the Windows test host.
#include <windows.h>

#include <string>

#include "host/dynamic_library.h"
#include "host/host_error.h"

namespace tovra {

// Loads a module when constructed, frees it when destroyed and looks up exported symbols in
// between. A failed load throws HostError with the system error number, so a constructed object
// holds a non-null handle.
DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path) {
  handle_ = LoadLibraryA(path.c_str());
  if (handle_ == nullptr) {
    throw HostError(HostError::Kind::Loading,
                    "cannot load " + path + ": error " + std::to_string(GetLastError()));
  }
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace tovra
