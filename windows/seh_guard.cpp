#include "windows/seh_guard.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/host_context.h"
#include "host/host_error.h"

namespace tovra::windows {
namespace {

bool IsProcessorFault(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

// Fills `outcome` from an exception the guard takes; false for one it leaves alone (debugger
// notifications, a C++ throw on its way to its own catch, and the like).
bool TakeException(const EXCEPTION_RECORD& record, GuardOutcome& outcome) {
  const DWORD code = record.ExceptionCode;
  if (code == kReportedErrorCode) {
    outcome.kind = GuardOutcome::Reported;
    const char* message = record.NumberParameters >= 1
                              ? reinterpret_cast<const char*>(record.ExceptionInformation[0])
                              : nullptr;
    outcome.message = message != nullptr ? message : "";
  } else if (code == kOutOfMemoryCode) {
    outcome.kind = GuardOutcome::OutOfMemory;
    outcome.message = kOutOfMemoryMessage;
  } else if (IsProcessorFault(code)) {
    char text[96];
    std::snprintf(text, sizeof(text), "exception 0x%08lX at %p", static_cast<unsigned long>(code),
                  record.ExceptionAddress);
    outcome.kind = GuardOutcome::Crashed;
    outcome.message = text;
  } else {
    return false;
  }
  outcome.code = code;
  return true;
}

#if !defined(_WIN64)
// 32-bit Windows: a frame-based exception registration in the guard's frame, with the landing
// the handler jumps back to. The first two fields are what the system walks; the module
// registers no records of its own (its unwinding uses tables), so ours is the first the system
// finds.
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

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                           void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
    return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  if (!TakeException(*record, *frame->outcome)) return ExceptionContinueSearch;
  // Everything below the guard's frame is abandoned: the dispatcher's own registration goes
  // with it, and the chain is back to what it was before the guard.
  SetChainHead(frame->previous);
  __builtin_longjmp(frame->landing, 1);
}
#else
// 64-bit Windows unwinds by tables, with no chain in the frames: a vectored handler sees the
// exception first and resumes the thread at the processor state the innermost guard of this
// thread captured, which abandons the frames in between.
struct Guard {
  CONTEXT landing;
  volatile bool caught;
  GuardOutcome* outcome;
  Guard* outer;
};
thread_local Guard* innermost = nullptr;

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* exception) {
  Guard* guard = innermost;
  if (guard == nullptr || !TakeException(*exception->ExceptionRecord, *guard->outcome))
    return EXCEPTION_CONTINUE_SEARCH;
  guard->caught = true;
  *exception->ContextRecord = guard->landing;
  return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallHandlerOnce() {
  static const void* const handler = AddVectoredExceptionHandler(1, &GuardHandler);
  (void)handler;
}
#endif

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

#if !defined(_WIN64)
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
#else
__attribute__((noinline)) GuardOutcome RunGuarded(void (*body)(void*), void* context) {
  InstallHandlerOnce();
  GuardOutcome outcome;
  auto guard = std::make_unique<Guard>();
  guard->caught = false;
  guard->outcome = &outcome;
  guard->outer = innermost;
  innermost = guard.get();
  // A caught exception resumes here a second time, with `caught` set.
  RtlCaptureContext(&guard->landing);
  if (!guard->caught) body(context);
  innermost = guard->outer;
  return outcome;
}
#endif

}  // namespace tovra::windows
