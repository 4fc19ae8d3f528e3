/*
 * Gives the host copies of a module's filter definitions in which each non-null callback runs
 * behind a guard. The constructor copies each definition and points its callbacks at Thunk::Call.
 * A call then goes back through the activation's definition to the original callback, swaps the
 * host table for the reporting one and runs inside Guarded. Its outcome becomes a C++ exception
 * only after Guarded has returned. Activations must therefore carry a definition obtained from
 * Find or All.
 */
#include "windows/guarded_module.h"

#include <windows.h>

#include <map>
#include <stdexcept>
#include <type_traits>

#include "host/host_error.h"
#include "windows/seh_guard.h"

namespace tovra::windows {
namespace {

void ThrowOnFailure(const GuardOutcome& outcome) {
  switch (outcome.kind) {
    case GuardOutcome::Returned:
      return;
    case GuardOutcome::Reported:
      throw HostError(HostError::Kind::Reported, outcome.message);
    case GuardOutcome::OutOfMemory:
      throw HostError(HostError::Kind::OutOfMemory, kOutOfMemoryMessage);
    case GuardOutcome::Crashed:
      throw std::runtime_error("the module crashed: " + outcome.message);
  }
}

// Valid only for a definition that lives inside an Entry, since it reads the pointer stored behind
// it. EntryView mirrors the private GuardedDefinitions::Entry, so both layouts must change
// together.
const FilterDefinition& OriginalOf(const FilterDefinition* guarded) {
  // The guarded definition is the first member of its entry, which records the original.
  struct EntryView {
    FilterDefinition guarded;
    const FilterDefinition* original;
  };
  return *reinterpret_cast<const EntryView*>(guarded)->original;
}

template <class T>
T PassOn(T value) {
  // A further host table among the remaining arguments is swapped too, or the module would report
  // through the host's own functions.
  if constexpr (std::is_same_v<T, const HostFunctions*>) {
    return ReportingTableFor(value);
  } else {
    return value;
  }
}

// The host-side stand-in of one callback: finds the module's own callback through the
// activation's definition and calls it behind a guard.
template <auto Member>
struct Thunk;

template <class R, class Activation, class... Rest,
          R (*FilterDefinition::*Member)(Activation*, const HostFunctions*, Rest...)>
struct Thunk<Member> {
  static R Call(Activation* activation, const HostFunctions* functions, Rest... rest) {
    auto callback = OriginalOf(activation->definition).*Member;
    const HostFunctions* table = ReportingTableFor(functions);
    if constexpr (std::is_void_v<R>) {
      ThrowOnFailure(Guarded([&] { callback(activation, table, PassOn(rest)...); }));
    } else {
      // The initial value never reaches the caller after a failure, because ThrowOnFailure throws
      // before the return.
      R result{};
      ThrowOnFailure(Guarded([&] { result = callback(activation, table, PassOn(rest)...); }));
      return result;
    }
  }
};

template <auto Member>
void Guard(FilterDefinition& guarded, const FilterDefinition& original) {
  // A null callback stays null, so host code that tests for a missing one sees no difference.
  if (original.*Member != nullptr) guarded.*Member = &Thunk<Member>::Call;
}

}  // namespace

const HostFunctions* ReportingTableFor(const HostFunctions* hostTable) {
  if (hostTable == nullptr) return nullptr;
  static std::map<const HostFunctions*, HostFunctions> tables;
  // Map nodes don't move, so pointers returned earlier stay valid as tables are added. The copy
  // below is refreshed on every call, which picks up changes to the host's table.
  HostFunctions& table = tables[hostTable];
  table = *hostTable;
  table.reportError = &RaiseReportedError;
  table.reportOutOfMemory = &RaiseOutOfMemory;
  return &table;
}

GuardedDefinitions::GuardedDefinitions(const FilterModule& module) : module_(module) {
  for (const FilterDefinition* original : module.Definitions()) {
    // Growing a deque at its end leaves existing elements in place, so pointers to guarded copies
    // survive later entries.
    Entry& entry = entries_.emplace_back(Entry{*original, original});
    FilterDefinition& d = entry.guarded;
    Guard<&FilterDefinition::construct>(d, *original);
    Guard<&FilterDefinition::destroy>(d, *original);
    Guard<&FilterDefinition::run>(d, *original);
    Guard<&FilterDefinition::parameters>(d, *original);
    Guard<&FilterDefinition::configure>(d, *original);
    Guard<&FilterDefinition::legacySettingsString>(d, *original);
    Guard<&FilterDefinition::start>(d, *original);
    Guard<&FilterDefinition::end>(d, *original);
    Guard<&FilterDefinition::scriptString>(d, *original);
    Guard<&FilterDefinition::settingsString>(d, *original);
    Guard<&FilterDefinition::serialize>(d, *original);
    Guard<&FilterDefinition::deserialize>(d, *original);
    Guard<&FilterDefinition::copy>(d, *original);
    Guard<&FilterDefinition::legacyPrefetch>(d, *original);
    Guard<&FilterDefinition::copyWithActivation>(d, *original);
    Guard<&FilterDefinition::prefetchWithPrefetcher>(d, *original);
    Guard<&FilterDefinition::event>(d, *original);
  }
}

const FilterDefinition* GuardedDefinitions::Find(std::string_view name) const {
  const FilterDefinition* original = module_.Find(name);
  for (const Entry& entry : entries_) {
    if (entry.original == original) return &entry.guarded;
  }
  return nullptr;
}

std::vector<const FilterDefinition*> GuardedDefinitions::All() const {
  std::vector<const FilterDefinition*> all;
  for (const Entry& entry : entries_) all.push_back(&entry.guarded);
  return all;
}

std::string ModuleFilePath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // On failure the length is 0 and the result is the bare file name. For C:\t\a.exe the last slash
  // is at 4, so five characters, C:\t\, are kept.
  std::string directory(path, length);
  const size_t slash = directory.find_last_of("\\/");
  directory.resize(slash == std::string::npos ? 0 : slash + 1);
  return directory + "Filtres_TOVRA.vdf";
}

bool PinModuleFile() { return LoadLibraryA(ModuleFilePath().c_str()) != nullptr; }

}  // namespace tovra::windows
