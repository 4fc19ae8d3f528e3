// The calling convention of the host's COM-style interfaces (the frame prefetcher and its base):
// stdcall on 32-bit Windows, where `this` travels on the stack and the callee pops the
// arguments; the platform's own member-call convention elsewhere.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define TOVRA_INTERFACE_CALL __stdcall
#else
#define TOVRA_INTERFACE_CALL
#endif
