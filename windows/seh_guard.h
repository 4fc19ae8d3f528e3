// Failures the module reports, carried the way the real host carries them: reportError and
// reportOutOfMemory raise a structured exception that only a guard in the host's own frame
// catches. The module's frames in between are skipped, no destructor of theirs runs.
#pragma once

#include <cstdint>
#include <string>

namespace tovra::windows {

// Exception codes of the two reports (customer bit set, as a C++ throw's code has it).
inline constexpr uint32_t kReportedErrorCode = 0xE0544552;
inline constexpr uint32_t kOutOfMemoryCode = 0xE054454D;

// The host-function-table entries.
// reportError is printf-style, as the real host's entry.
[[noreturn]] void RaiseReportedError(const char* format, ...);
[[noreturn]] void RaiseOutOfMemory();

struct GuardOutcome {
  enum Kind { Returned, Reported, OutOfMemory, Crashed };
  Kind kind = Returned;
  std::string message;  // the reported text; for Crashed a description of the exception
  uint32_t code = 0;    // the exception code when one was caught
};

// Runs body(context) with a guard in this frame. A report or a processor fault inside answers
// with its kind; the stack between here and the fault is abandoned as it stands.
GuardOutcome RunGuarded(void (*body)(void*), void* context);

template <class Body>
GuardOutcome Guarded(Body&& body) {
  return RunGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

}  // namespace tovra::windows
