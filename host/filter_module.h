// A loaded filter module: its entry at construction, its exit at Exit() or destruction, and the
// record of every registerDefinition / unregisterDefinition call the module made.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dynamic_library.h"
#include "host/host_context.h"
#include "platform/plugin_records.h"

namespace tovra {

inline constexpr const char* kModuleInitName = "VirtualdubFilterModuleInit2";
inline constexpr const char* kModuleDeinitName = "VirtualdubFilterModuleDeinit";

struct ModuleEntryPoints {
  ModuleInitProc init = nullptr;
  ModuleDeinitProc deinit = nullptr;
};

// One registerDefinition call. The handle returned to the module is the address of this record.
class FilterModule;
struct Registration {
  FilterModule* module;
  int order;  // 0 for the first call
  FilterDefinition* definition;
  int recordSize;
  int unregisterCount = 0;  // more than 1 means the module withdrew it twice
};

class FilterModule {
 public:
  // Loads the module file, finds both entry points and enters it with the host's interface
  // version; as the real host does, it then exits, frees, loads and enters it again. Throws
  // HostError (Kind::Loading) when the file or an entry point is missing. An entry answering
  // non-zero is not an error here (see initResult()), and ends the sequence.
  FilterModule(const Host& host, const std::string& path);
  // Enters entry points that are already linked in (tests of the module entry itself): entry,
  // exit and entry again.
  FilterModule(const Host& host, ModuleEntryPoints entryPoints);
  // Exits (if not done yet) and unloads. Every HostedFilter made from this module must be gone.
  ~FilterModule();
  FilterModule(const FilterModule&) = delete;
  FilterModule& operator=(const FilterModule&) = delete;

  // What the entry point answered: its result, and the version / compatibility version it wrote
  // (-1 when it left them untouched; an unchanged version counts as written only on success).
  int initResult() const { return initResult_; }
  int32_t moduleVersion() const { return moduleVersion_; }
  int32_t compatibilityVersion() const { return compatibilityVersion_; }

  // How often entry ran (2 after a successful load), and whether the exit after the first
  // entry withdrew every definition once. Registrations below are those of the last entry.
  int entries() const { return entries_; }
  bool scanWithdrewAll() const { return scanWithdrewAll_; }

  // Calls the exit entry point; may be called again (the module then has nothing to withdraw).
  void Exit();

  // Every registration in call order, and the registrations withdrawn by unregisterDefinition,
  // in call order.
  const std::deque<Registration>& registrations() const { return registrations_; }
  const std::vector<const Registration*>& unregistrations() const { return unregistrations_; }

  // Definitions registered and not withdrawn, in registration order.
  std::vector<const FilterDefinition*> Definitions() const;
  // The registered definition whose name is `name` or starts with `name` followed by " v"
  // ("Remove Frames" finds "Remove Frames v1.0.0"); null when there is none.
  const FilterDefinition* Find(std::string_view name) const;

  const Host& host() const { return host_; }

  // Entries 0 and 1 of every Host's function table: the module argument is the FilterModule
  // that entered the module, the handle is the address of its Registration.
  static void* RegisterDefinition(void* module, FilterDefinition* definition, int recordSize);
  static void UnregisterDefinition(void* handle);

 private:
  void Load(const std::string& path);
  void Enter();
  void ForgetRecords();

  const Host& host_;
  std::unique_ptr<DynamicLibrary> library_;
  ModuleEntryPoints entryPoints_;
  int initResult_ = -1;
  int32_t moduleVersion_ = -1;
  int32_t compatibilityVersion_ = -1;
  int entries_ = 0;
  bool scanWithdrewAll_ = false;
  std::deque<Registration> registrations_;
  std::vector<const Registration*> unregistrations_;
};

}  // namespace tovra
