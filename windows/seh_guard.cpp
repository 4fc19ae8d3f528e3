#include "windows/seh_guard.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_context.h"
#include "host/host_error.h"

namespace tovra::windows {
namespace {

// A frame-based exception registration in the guard's frame, with the landing the handler
// jumps back to. The first two fields are what the system walks; the module registers no
// records of its own (its unwinding uses tables), so ours is the first the system finds.
struct GuardFrame {
  GuardFrame* previous;
  void* handler;
  void* landing[5];  // __builtin_setjmp buffer
  GuardOutcome* outcome;
};

GuardFrame* ChainHead() {
  GuardFrame* head;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(GuardFrame* head) {
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory");
}

bool IsProcessorFault(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                           void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
    return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  GuardOutcome& outcome = *frame->outcome;
  const DWORD code = record->ExceptionCode;
  if (code == kReportedErrorCode) {
    outcome.kind = GuardOutcome::Reported;
    const char* message = record->NumberParameters >= 1
                              ? reinterpret_cast<const char*>(record->ExceptionInformation[0])
                              : nullptr;
    outcome.message = message != nullptr ? message : "";
  } else if (code == kOutOfMemoryCode) {
    outcome.kind = GuardOutcome::OutOfMemory;
    outcome.message = kOutOfMemoryMessage;
  } else if (IsProcessorFault(code)) {
    char text[96];
    std::snprintf(text, sizeof(text), "exception 0x%08lX at %p", static_cast<unsigned long>(code),
                  record->ExceptionAddress);
    outcome.kind = GuardOutcome::Crashed;
    outcome.message = text;
  } else {
    return ExceptionContinueSearch;  // debugger notifications and the like
  }
  outcome.code = code;
  // Everything below the guard's frame is abandoned: the dispatcher's own registration goes
  // with it, and the chain is back to what it was before the guard.
  SetChainHead(frame->previous);
  __builtin_longjmp(frame->landing, 1);
}

}  // namespace

void RaiseReportedError(const char* format, ...) {
  // Formatted into storage that outlives this frame: the guard reads it after the jump.
  static std::string text;
  va_list values;
  va_start(values, format);
  text = format != nullptr ? FormatReport(format, values) : std::string();
  va_end(values);
  const ULONG_PTR arguments[1] = {reinterpret_cast<ULONG_PTR>(text.c_str())};
  RaiseException(kReportedErrorCode, EXCEPTION_NONCONTINUABLE, 1, arguments);
  std::abort();  // no guard caught it
}

void RaiseOutOfMemory() {
  RaiseException(kOutOfMemoryCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::abort();
}

__attribute__((noinline)) GuardOutcome RunGuarded(void (*body)(void*), void* context) {
  GuardOutcome outcome;
  GuardFrame frame{};
  frame.handler = reinterpret_cast<void*>(&GuardHandler);
  frame.outcome = &outcome;
  frame.previous = ChainHead();
  if (__builtin_setjmp(frame.landing) == 0) {
    SetChainHead(&frame);
    body(context);
    SetChainHead(frame.previous);
  }
  return outcome;
}

}  // namespace tovra::windows
