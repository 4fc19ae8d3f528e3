// The host's callbacks for a filter class. Each adapter finds the filter object in the instance
// storage (its first field points at the object built right behind it), refreshes the object's
// activation, and calls one virtual operation.
#pragma once

#include <cstdint>
#include <new>

#include "platform/plugin_records.h"
#include "platform/video_filter.h"

namespace adapters {

constexpr size_t kObjectOffset = sizeof(void*);

inline VDXVideoFilter* ObjectOf(const FilterActivation* activation) {
  return *static_cast<VDXVideoFilter**>(activation->instanceStorage);
}

// Fetches the object and records the activation of the current call.
inline VDXVideoFilter* Enter(const FilterActivation* activation) {
  VDXVideoFilter* object = ObjectOf(activation);
  object->activation = const_cast<FilterActivation*>(activation);
  return object;
}

template <class Filter>
constexpr intptr_t InstanceDataSize() {
  static_assert(alignof(Filter) <= alignof(void*),
                "the object sits right behind one pointer in the host's storage");
  return static_cast<intptr_t>(kObjectOffset + sizeof(Filter));
}

template <class Filter>
int Construct(FilterActivation* activation, const HostFunctions* host) {
  auto* storage = static_cast<unsigned char*>(activation->instanceStorage);
  Filter* object = new (storage + kObjectOffset) Filter();
  *reinterpret_cast<VDXVideoFilter**>(storage) = object;
  object->activation = activation;
  object->hostFunctions = host;
  bool ready;
  try {
    ready = object->Init();
  } catch (...) {
    object->~Filter();
    throw;
  }
  if (ready) return 0;
  object->~Filter();
  return 1;
}

template <class Filter>
Filter* CopyInto(const FilterActivation* activation, void* destination) {
  Filter* source = static_cast<Filter*>(Enter(activation));
  auto* storage = static_cast<unsigned char*>(destination);
  Filter* copy = new (storage + kObjectOffset) Filter(*source);
  *reinterpret_cast<VDXVideoFilter**>(storage) = copy;
  return copy;
}

template <class Filter>
void Copy(FilterActivation* activation, const HostFunctions* host, void* destination) {
  CopyInto<Filter>(activation, destination)->hostFunctions = host;
}

template <class Filter>
void CopyWithActivation(FilterActivation* activation, const HostFunctions* /*host*/,
                        void* destination, FilterActivation* newActivation,
                        const HostFunctions* newHost) {
  Filter* copy = CopyInto<Filter>(activation, destination);
  copy->activation = newActivation;
  copy->hostFunctions = newHost;
}

// The script method `Config`; the filter class provides Config(arguments, count).
template <class Filter>
void ScriptConfig(ScriptInterpreter*, void* activation, ScriptValue* arguments, int count) {
  auto* filter = static_cast<Filter*>(Enter(static_cast<FilterActivation*>(activation)));
  filter->Config(arguments, count < 0 ? 0 : count);
}

// Shared adapters, the same for every class.
void Destroy(FilterActivation*, const HostFunctions*);
int Run(const FilterActivation*, const HostFunctions*);
int32_t Parameters(FilterActivation*, const HostFunctions*);
int Configure(FilterActivation*, const HostFunctions*, WindowHandle parent);
void LegacySettingsString(const FilterActivation*, const HostFunctions*, char* buffer);
int Start(FilterActivation*, const HostFunctions*);
int End(FilterActivation*, const HostFunctions*);
bool ScriptString(FilterActivation*, const HostFunctions*, char* buffer, int length);
void SettingsString(const FilterActivation*, const HostFunctions*, char* buffer, int maxLength);
int Serialize(FilterActivation*, const HostFunctions*, char* buffer, int maxLength);
int Deserialize(FilterActivation*, const HostFunctions*, const char* buffer, int length);
bool PrefetchWithPrefetcher(const FilterActivation*, const HostFunctions*, int64_t frame,
                            FramePrefetcher* prefetcher);
bool Event(FilterActivation*, const HostFunctions*, uint32_t event, const void* eventData);

// Capacity of the legacy settings-string callback's buffer.
constexpr int kLegacySettingsCapacity = 80;

}  // namespace adapters

// Words for the arguments of MakeDefinition and the end of a script-method table.
constexpr ScriptMethod kEndOfMethods{nullptr, nullptr, nullptr};
constexpr bool kConfigurable = true, kNoDialog = false;
constexpr bool kSelectsFrames = true, kPassesFrames = false;

struct DefinitionTexts {
  const char* name;
  const char* description;
};

// Builds the definition of a filter class. Classes without a dialog get no configure callback;
// only frame-selecting filters get the prefetch-with-prefetcher callback.
template <class Filter>
constexpr FilterDefinition MakeDefinition(DefinitionTexts texts, ScriptObject* script,
                                          bool configurable, bool selectsFrames) {
  return FilterDefinition{
      nullptr,
      nullptr,
      nullptr,
      texts.name,
      texts.description,
      "TOVRA",
      nullptr,
      adapters::InstanceDataSize<Filter>(),
      &adapters::Construct<Filter>,
      &adapters::Destroy,
      &adapters::Run,
      &adapters::Parameters,
      configurable ? &adapters::Configure : nullptr,
      &adapters::LegacySettingsString,
      &adapters::Start,
      &adapters::End,
      script,
      &adapters::ScriptString,
      &adapters::SettingsString,
      &adapters::Serialize,
      &adapters::Deserialize,
      &adapters::Copy<Filter>,
      nullptr,
      &adapters::CopyWithActivation<Filter>,
      selectsFrames ? &adapters::PrefetchWithPrefetcher : nullptr,
      &adapters::Event,
  };
}
