#include "host/filter_module.h"

#include "host/host_error.h"

namespace tovra {

FilterModule::FilterModule(const Host& host, const std::string& path) : host_(host) {
  Load(path);
  Enter();
  if (initResult_ != 0) return;
  // The real host enters every module once while it scans its plug-ins, exits and frees it,
  // then loads and enters it again for good.
  Exit();
  entryPoints_ = {};
  library_.reset();
  ForgetRecords();
  Load(path);
  Enter();
}

FilterModule::FilterModule(const Host& host, ModuleEntryPoints entryPoints)
    : host_(host), entryPoints_(entryPoints) {
  if (entryPoints_.init == nullptr || entryPoints_.deinit == nullptr)
    throw HostError(HostError::Kind::Loading, "missing module entry point");
  Enter();
  if (initResult_ != 0) return;
  Exit();  // the scan's entry and exit; linked-in entry points stay where they are
  ForgetRecords();
  Enter();
}

void FilterModule::Load(const std::string& path) {
  library_ = std::make_unique<DynamicLibrary>(path);
  entryPoints_.init = reinterpret_cast<ModuleInitProc>(library_->Symbol(kModuleInitName));
  entryPoints_.deinit = reinterpret_cast<ModuleDeinitProc>(library_->Symbol(kModuleDeinitName));
  if (entryPoints_.init == nullptr || entryPoints_.deinit == nullptr) {
    throw HostError(HostError::Kind::Loading,
                    path + " does not export " + kModuleInitName + " and " + kModuleDeinitName);
  }
}

void FilterModule::ForgetRecords() {
  // The scan's exit must have withdrawn everything it registered.
  scanWithdrewAll_ = unregistrations_.size() == registrations_.size();
  for (const Registration& registration : registrations_)
    scanWithdrewAll_ = scanWithdrewAll_ && registration.unregisterCount == 1;
  registrations_.clear();
  unregistrations_.clear();
}

FilterModule::~FilterModule() {
  // A module whose entry failed registered nothing and is not exited; one that did is always
  // exited before its file is closed.
  if (initResult_ == 0) Exit();
}

void FilterModule::Enter() {
  Host::Scope scope(host_);
  const int32_t offered = host_.offeredVersion();
  int32_t version = offered;
  int32_t compatibility = -1;
  initResult_ = entryPoints_.init(this, host_.functions(), &version, &compatibility);
  ++entries_;
  // The module writes both only on success; report -1 for "left untouched".
  if (version != offered || initResult_ == 0) moduleVersion_ = version;
  if (initResult_ == 0) host_.AnsweredVersion(version);
  compatibilityVersion_ = compatibility;
}

void FilterModule::Exit() {
  Host::Scope scope(host_);
  entryPoints_.deinit(this, host_.functions());
}

std::vector<const FilterDefinition*> FilterModule::Definitions() const {
  std::vector<const FilterDefinition*> definitions;
  for (const Registration& registration : registrations_) {
    if (registration.unregisterCount == 0) definitions.push_back(registration.definition);
  }
  return definitions;
}

const FilterDefinition* FilterModule::Find(std::string_view name) const {
  for (const FilterDefinition* definition : Definitions()) {
    if (definition->name == nullptr) continue;
    const std::string_view full = definition->name;
    if (full == name) return definition;
    if (full.size() > name.size() + 2 && full.substr(0, name.size()) == name &&
        full.substr(name.size(), 2) == " v")
      return definition;
  }
  return nullptr;
}

void* FilterModule::RegisterDefinition(void* module, FilterDefinition* definition, int recordSize) {
  auto* self = static_cast<FilterModule*>(module);
  const int order = static_cast<int>(self->registrations_.size());
  // A deque keeps earlier records in place, so their addresses stay valid handles.
  self->registrations_.push_back(Registration{self, order, definition, recordSize});
  return &self->registrations_.back();
}

void FilterModule::UnregisterDefinition(void* handle) {
  auto* registration = static_cast<Registration*>(handle);
  ++registration->unregisterCount;
  registration->module->unregistrations_.push_back(registration);
}

}  // namespace tovra
