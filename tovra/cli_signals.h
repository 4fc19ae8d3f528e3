// Ctrl-C and termination requests: the run stops between frames and removes its partial output.
#pragma once

#include <atomic>

namespace tovra {

// Set by SIGINT / SIGTERM once InstallStopHandlers has run.
const std::atomic<bool>& StopRequested();
void InstallStopHandlers();

}  // namespace tovra
