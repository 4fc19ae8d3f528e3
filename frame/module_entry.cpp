// The module's two exported entry points: register every definition in registry order, and
// withdraw them last first.
#include <algorithm>
#include <cstdlib>

#include "frame/module_state.h"
#include "frame/registry.h"
#include "platform/export.h"
#include "platform/plugin_records.h"

namespace {

int32_t hostApiVersion = 0;
// Owned by the module from entry to Deinit; null means there is nothing to withdraw.
void** handleList = nullptr;
size_t handleCount = 0;
// Deinit releases the list with std::free, so a replacement must return memory that free accepts,
// or null.
HandleListAllocator allocateHandleList = &std::malloc;

constexpr int32_t kModuleInterfaceVersion = 14;
constexpr int32_t kOldestUsableHostVersion = 9;

}  // namespace

int32_t HostApiVersion() { return hostApiVersion; }
void SetHandleListAllocator(HandleListAllocator allocator) {
  allocateHandleList = allocator != nullptr ? allocator : &std::malloc;
}
void SetHostApiVersionForTesting(int32_t version) { hostApiVersion = version; }

extern "C" TOVRA_EXPORT int VirtualdubFilterModuleInit2(void* module,
                                                        const HostFunctions* hostFunctions,
                                                        int32_t* version,
                                                        int32_t* compatibilityVersion) {
  size_t count = 0;
  while (RegistryLookup(count) != nullptr) ++count;

  void** list = static_cast<void**>(allocateHandleList(count * sizeof(void*)));
  // Nothing has been registered yet, and neither the recorded version nor the host's two outputs
  // have been touched.
  if (list == nullptr) return 1;
  for (size_t i = 0; i < count; ++i) list[i] = nullptr;
  handleList = list;
  for (size_t i = 0; i < count; ++i) {
    handleList[i] =
        hostFunctions->registerDefinition(module, RegistryLookup(i), kFilterDefinitionRecordSize);
  }
  // The minimum below must be taken before *version is overwritten with the module's answer: a
  // host offering 12 is recorded as 12, one offering 20 as 14.
  handleCount = count;
  // The host works at the lower of the version it offers and the one the module answers.
  hostApiVersion = std::min(*version, kModuleInterfaceVersion);
  *version = kModuleInterfaceVersion;
  *compatibilityVersion = kOldestUsableHostVersion;
  return 0;
}

extern "C" TOVRA_EXPORT void VirtualdubFilterModuleDeinit(void* /*module*/,
                                                          const HostFunctions* hostFunctions) {
  // Makes a second call, or one after entry failed to allocate, do nothing.
  if (handleList == nullptr) return;
  // The test comes before the decrement, so three handles are visited as 2, 1, 0 and an unsigned
  // zero count never wraps into the body.
  for (size_t i = handleCount; i-- > 0;) {
    if (handleList[i] != nullptr) hostFunctions->unregisterDefinition(handleList[i]);
  }
  std::free(handleList);
  handleList = nullptr;
  handleCount = 0;
}
