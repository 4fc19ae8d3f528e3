// The records the host and the module exchange: filter definitions, script tables, the activation
// record and the host function table. Field order is the host's; on a 32-bit build every offset
// matches the host's own (see record_layout_checks.cpp).
#pragma once

#include <cstdint>

#include "platform/frame_records.h"
#include "platform/interface_call.h"

struct FilterDefinition;
struct FilterActivation;
struct HostFunctions;
struct ScriptObject;
struct ScriptValue;
class FramePrefetcher;
class FilterPreview;
class ScriptInterpreter;  // the host's interpreter; opaque to the module

using WindowHandle = void*;

// Result of the parameters callback (DescribeOutput).
enum ParamFlags : int32_t {
  NotSupported = -1,
  SeparateBuffers = 1,
  AltFormats = 4,
  PureTransform = 16,
};
constexpr int32_t LagFlags(int32_t frames) { return frames * 65536; }
constexpr int32_t LagOf(int32_t flags) {
  return static_cast<int32_t>(static_cast<uint32_t>(flags) >> 16);
}

// Callback signatures carried by a FilterDefinition.
using FilterConstructProc = int (*)(FilterActivation*, const HostFunctions*);
using FilterDestroyProc = void (*)(FilterActivation*, const HostFunctions*);
using FilterRunProc = int (*)(const FilterActivation*, const HostFunctions*);
using FilterParamProc = int32_t (*)(FilterActivation*, const HostFunctions*);
using FilterConfigureProc = int (*)(FilterActivation*, const HostFunctions*, WindowHandle parent);
using FilterLegacyStringProc = void (*)(const FilterActivation*, const HostFunctions*,
                                        char* buffer);
using FilterStartProc = int (*)(FilterActivation*, const HostFunctions*);
using FilterEndProc = int (*)(FilterActivation*, const HostFunctions*);
using FilterScriptStringProc = bool (*)(FilterActivation*, const HostFunctions*, char* buffer,
                                        int length);
using FilterSettingsStringProc = void (*)(const FilterActivation*, const HostFunctions*,
                                          char* buffer, int maxLength);
using FilterSerializeProc = int (*)(FilterActivation*, const HostFunctions*, char* buffer,
                                    int maxLength);
using FilterDeserializeProc = int (*)(FilterActivation*, const HostFunctions*, const char* buffer,
                                      int length);
using FilterCopyProc = void (*)(FilterActivation*, const HostFunctions*, void* destination);
using FilterLegacyPrefetchProc = int64_t (*)(const FilterActivation*, const HostFunctions*,
                                             int64_t frame);
using FilterCopyWithActivationProc = void (*)(FilterActivation*, const HostFunctions*,
                                              void* destination, FilterActivation* newActivation,
                                              const HostFunctions* newHostFunctions);
using FilterPrefetchProc = bool (*)(const FilterActivation*, const HostFunctions*, int64_t frame,
                                    FramePrefetcher* prefetcher);
using FilterEventProc = bool (*)(FilterActivation*, const HostFunctions*, uint32_t event,
                                 const void* eventData);

// 26 pointer-sized fields: 104 bytes on the 32-bit host, 208 on a 64-bit one.
struct FilterDefinition {
  FilterDefinition* next;
  FilterDefinition* previous;
  void* moduleLink;
  const char* name;
  const char* description;
  const char* maker;
  void* privateData;
  intptr_t instanceDataSize;
  FilterConstructProc construct;
  FilterDestroyProc destroy;
  FilterRunProc run;
  FilterParamProc parameters;
  FilterConfigureProc configure;
  FilterLegacyStringProc legacySettingsString;
  FilterStartProc start;
  FilterEndProc end;
  ScriptObject* scriptObject;
  FilterScriptStringProc scriptString;
  FilterSettingsStringProc settingsString;
  FilterSerializeProc serialize;
  FilterDeserializeProc deserialize;
  FilterCopyProc copy;
  FilterLegacyPrefetchProc legacyPrefetch;
  FilterCopyWithActivationProc copyWithActivation;
  FilterPrefetchProc prefetchWithPrefetcher;
  FilterEventProc event;
};

// The record size the module passes when it registers a definition: 104 bytes on the 32-bit
// host, 208 in a 64-bit module.
constexpr int kFilterDefinitionRecordSize = static_cast<int>(sizeof(FilterDefinition));

// One argument of a script-method call: 16 bytes on the 32-bit host. The type tags are the
// host's; this module's methods take only Int and String.
struct ScriptValue {
  enum Type : int32_t {
    Void = 0,
    Int = 1,
    IntPointer = 2,
    String = 3,
    Array = 4,
    Object = 5,
    FunctionName = 6,
    Function = 7,
    Variable = 8,
    Long = 9,
    Double = 10,
  };
  int32_t type;
  void* owner;
  union {
    int32_t i;
    char** s;
    int64_t wide;  // keeps the value field 8 bytes wide, as the host's is
  } value;
};

using ScriptFunction = void (*)(ScriptInterpreter* interpreter, void* activation,
                                ScriptValue* arguments, int argumentCount);

struct ScriptMethod {
  ScriptFunction function;
  const char* name;
  const char* signature;
};

struct ScriptObject {
  void* reserved0;
  const ScriptMethod* methods;  // ended by an entry whose function and name are null
  void* reserved2;
};

// Per-instance record of the host; only the fields below are used by the module.
struct FilterActivation {
  const FilterDefinition* definition;
  void* instanceStorage;  // FilterInstance: first field is the filter object pointer
  FrameBitmap* destination;
  FrameBitmap* source;
  void* reserved16[2];
  uint32_t reserved24[4];
  void* reserved40;
  FilterPreview* preview;  // null when the host offers no preview
};

// The host function table. Entries marked reserved are not used by the module.
struct HostFunctions {
  void* (*registerDefinition)(void* module, FilterDefinition* definition, int recordSize);
  void (*unregisterDefinition)(void* handle);
  bool (*reserved2)();
  bool (*mmxEnabled)();
  void (*reserved4)(void*);
  void (*reportOutOfMemory)();  // never returns
  // printf-style; never returns. Pass texts as the argument of a fixed "%s", never as the
  // format: a file name may hold '%'.
  void (*reportError)(const char* format, ...);
  int32_t (*cpuFlags)();
  int32_t (*reserved8)(char* buffer, int length);
};

// Base of the host's COM-style interfaces: reference counting and interface lookup in slots 0-2.
class HostInterface {
 public:
  virtual int32_t TOVRA_INTERFACE_CALL AddRef() = 0;
  virtual int32_t TOVRA_INTERFACE_CALL Release() = 0;
  virtual void* TOVRA_INTERFACE_CALL AsInterface(uint32_t id) = 0;

 protected:
  ~HostInterface() = default;
};

// Host interface handed to RequestSourceFrames; slot 3 is the only one the module calls.
class FramePrefetcher : public HostInterface {
 public:
  virtual void TOVRA_INTERFACE_CALL prefetchFrame(int32_t sourceIndex, int64_t frame,
                                                  uint64_t cookie) = 0;
  virtual void TOVRA_INTERFACE_CALL prefetchFrameDirect(int32_t sourceIndex, int64_t frame) = 0;
  virtual void TOVRA_INTERFACE_CALL prefetchFrameSymbolic(int32_t sourceIndex, int64_t frame) = 0;

 protected:
  ~FramePrefetcher() = default;
};

// Host preview; slots 3, 5, 6 and 8 are used by the configuration dialogs.
class FilterPreview {
 public:
  virtual int32_t Reserved0() = 0;
  virtual int32_t Reserved1() = 0;
  virtual void* Reserved2(uint32_t) = 0;
  virtual void togglePreview(WindowHandle window) = 0;
  virtual bool Reserved4() = 0;
  virtual void refreshFrame() = 0;
  virtual void refreshChain() = 0;
  virtual void Reserved7() = 0;
  virtual void bindPreviewButton(WindowHandle buttonOrNull) = 0;

 protected:
  ~FilterPreview() = default;
};

// Entry points exported by the module.
extern "C" {
using ModuleInitProc = int (*)(void* module, const HostFunctions* hostFunctions, int32_t* version,
                               int32_t* compatibilityVersion);
using ModuleDeinitProc = void (*)(void* module, const HostFunctions* hostFunctions);
}
