// Fuzz target for Config(...) script calls: the parser, the signature check, and every
// registered filter's script method behind it. Besides not crashing: a parsed call written out
// again parses to the same call; a call reaches a method only when it fits the signature, with
// the values as parsed; a filter that took a call writes a script line that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/tovra_host.h"

extern "C" int VirtualdubFilterModuleInit2(void* module, const HostFunctions* hostFunctions,
                                           int32_t* version, int32_t* compatibilityVersion);
extern "C" void VirtualdubFilterModuleDeinit(void* module, const HostFunctions* hostFunctions);

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Written(const tovra::ScriptCall& call) {
  std::string text = call.method + "(";
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) text += ", ";
    const tovra::ScriptArgument& a = call.arguments[i];
    text += a.kind == tovra::ScriptArgument::Int ? std::to_string(a.integer) : Quoted(a.text);
  }
  return text + ")";
}

bool Same(const tovra::ScriptCall& a, const tovra::ScriptCall& b) {
  if (a.method != b.method || a.arguments.size() != b.arguments.size()) return false;
  for (size_t i = 0; i < a.arguments.size(); ++i) {
    const tovra::ScriptArgument &x = a.arguments[i], &y = b.arguments[i];
    if (x.kind != y.kind || x.integer != y.integer || x.text != y.text) return false;
  }
  return true;
}

// A method that records what reached it.
const tovra::ScriptCall* expected = nullptr;
int reached = 0;
void Recorder(ScriptInterpreter*, void*, ScriptValue* arguments, int count) {
  ++reached;
  Require(count == static_cast<int>(expected->arguments.size()));
  for (int i = 0; i < count; ++i) {
    const tovra::ScriptArgument& a = expected->arguments[static_cast<size_t>(i)];
    if (a.kind == tovra::ScriptArgument::Int) {
      Require(arguments[i].type == ScriptValue::Int && arguments[i].value.i == a.integer);
    } else {
      // The method sees the text up to its first zero byte, as C strings go.
      Require(arguments[i].type == ScriptValue::String &&
              std::string_view(*arguments[i].value.s) == std::string_view(a.text.c_str()));
    }
  }
}

const char* const kSignatures[] = {"0", "0i", "0s", "0iis", "0iii", "0iiiiiii", "0is"};

void CheckSignatures(const tovra::ScriptCall& call) {
  for (const char* signature : kSignatures) {
    const ScriptMethod methods[] = {{&Recorder, "Config", signature}, {nullptr, nullptr, nullptr}};
    ScriptObject object{nullptr, methods, nullptr};
    std::string letters;
    for (const tovra::ScriptArgument& a : call.arguments)
      letters += a.kind == tovra::ScriptArgument::Int ? 'i' : 's';
    const bool fits = call.method == "Config" && letters == std::string_view(signature + 1);
    expected = &call;
    reached = 0;
    try {
      tovra::CallScriptMethod(&object, call, nullptr);
      Require(fits && reached == 1);
    } catch (const tovra::ScriptError&) {
      Require(!fits && reached == 0);
    }
  }
}

// The module's filters, linked in, entered once.
struct Module {
  tovra::Host host{{.interfaceVersion = 14}};
  tovra::FilterModule module{
      host, tovra::ModuleEntryPoints{&VirtualdubFilterModuleInit2, &VirtualdubFilterModuleDeinit}};
};

void CheckFilters(std::string_view line) {
  static Module* loaded = new Module;  // lives for the whole run
  for (const FilterDefinition* definition : loaded->module.Definitions()) {
    tovra::HostedFilter filter(loaded->host, *definition);
    try {
      filter.CallScript(line);
    } catch (const tovra::ScriptError&) {
      continue;
    }
    Require(filter.StorageGuardIntact());
    const std::string written = filter.ScriptLine();
    if (written.empty()) continue;
    filter.CallScript(written);  // a ScriptError here ends the run as a finding
    Require(filter.ScriptLine() == written);
    Require(filter.StorageGuardIntact());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  tovra::ScriptCall call;
  try {
    call = tovra::ParseScriptCall(line);
  } catch (const tovra::ScriptError& error) {
    Require(error.position() <= size);
    return 0;
  }
  Require(!call.method.empty());
  for (const tovra::ScriptArgument& a : call.arguments) Require(a.position < size);
  const std::string written = Written(call);
  Require(Same(tovra::ParseScriptCall(written), call));
  CheckSignatures(call);
  // The script line escapes backslashes only: a path holding a quote (which no Windows path
  // does) cannot be written back, so such calls stop at the parser.
  for (const tovra::ScriptArgument& a : call.arguments)
    if (a.kind == tovra::ScriptArgument::String && a.text.find('"') != std::string::npos) return 0;
  CheckFilters(line);
  return 0;
}
