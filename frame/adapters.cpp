/*
 * Forwards the host's callbacks to the filter object kept in the instance storage. All but Destroy
 * go through Enter, which stores the current activation in the object first, so that an operation
 * works on this call's activation and not on one left from an earlier call. Results are translated
 * to the host's conventions where the two differ.
 */
#include "frame/adapters.h"

namespace adapters {

void Destroy(FilterActivation* activation, const HostFunctions*) {
  // The object was built by placement new in the host's storage, so only its destructor runs here
  // and no memory is freed.
  ObjectOf(activation)->~VDXVideoFilter();
}

int Run(const FilterActivation* activation, const HostFunctions*) {
  Enter(activation)->Run();
  return 0;
}

int32_t Parameters(FilterActivation* activation, const HostFunctions*) {
  return Enter(activation)->DescribeOutput();
}

int Configure(FilterActivation* activation, const HostFunctions*, WindowHandle parent) {
  // The sense flips: true from the filter becomes 0 for the host, false becomes 1.
  return Enter(activation)->Configure(parent) ? 0 : 1;
}

void LegacySettingsString(const FilterActivation* activation, const HostFunctions*, char* buffer) {
  // A filter without a script line writes nothing: the host still gets a text, an empty one.
  buffer[0] = '\0';
  // The host passes no length with this callback, so the fixed capacity of 80 bounds the text.
  Enter(activation)->WriteScriptLine(buffer, kLegacySettingsCapacity);
}

int Start(FilterActivation* activation, const HostFunctions*) {
  Enter(activation)->Start();
  return 0;
}

int End(FilterActivation* activation, const HostFunctions*) {
  Enter(activation)->End();
  return 0;
}

bool ScriptString(FilterActivation* activation, const HostFunctions*, char* buffer, int length) {
  Enter(activation)->WriteScriptLine(buffer, length);
  return true;
}

void SettingsString(const FilterActivation* activation, const HostFunctions*, char* buffer,
                    int maxLength) {
  Enter(activation)->DescribeSettings(buffer, maxLength);
}

int Serialize(FilterActivation* activation, const HostFunctions*, char* buffer, int maxLength) {
  return Enter(activation)->SaveState(buffer, maxLength);
}

int Deserialize(FilterActivation* activation, const HostFunctions*, const char* buffer,
                int length) {
  return Enter(activation)->LoadState(buffer, length);
}

bool PrefetchWithPrefetcher(const FilterActivation* activation, const HostFunctions*, int64_t frame,
                            FramePrefetcher* prefetcher) {
  return Enter(activation)->RequestSourceFrames(frame, prefetcher);
}

bool Event(FilterActivation* activation, const HostFunctions*, uint32_t event,
           const void* eventData) {
  return Enter(activation)->HandleEvent(event, eventData);
}

}  // namespace adapters
