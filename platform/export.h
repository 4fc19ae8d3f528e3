// Marks the module's two entry points as its only exports.
#pragma once

#if defined(_WIN32)
#define TOVRA_EXPORT __declspec(dllexport)
#else
#define TOVRA_EXPORT __attribute__((visibility("default")))
#endif
