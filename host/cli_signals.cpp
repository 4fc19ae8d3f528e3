#include "host/cli_signals.h"

#include <csignal>

namespace tovra {

namespace {

// The one process-wide flag of the program: a signal handler can only reach a static.
std::atomic<bool> stopRequested{false};

extern "C" void OnStopSignal(int) { stopRequested.store(true); }

}  // namespace

const std::atomic<bool>& StopRequested() { return stopRequested; }

void InstallStopHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace tovra
