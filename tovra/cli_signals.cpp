#include "tovra/cli_signals.h"

#include <csignal>

namespace tovra {

namespace {

// The one process-wide flag of the program: a signal handler can only reach a static.
std::atomic<bool> stopRequested{false};

// The first signal asks for a clean stop; a second one, should the run be stuck, ends it.
extern "C" void OnStopSignal(int signal) {
  stopRequested.store(true);
  std::signal(signal, SIG_DFL);
}

}  // namespace

const std::atomic<bool>& StopRequested() { return stopRequested; }

void InstallStopHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace tovra
