#include "engine/scene/Signals.h"

#include <csignal>

namespace eng {
namespace {

volatile std::sig_atomic_t s_StopSignal = 0;

void OnStopSignal(int signal) {
    // Only the first request counts; a second one while shutting down changes nothing.
    if (s_StopSignal == 0) s_StopSignal = signal;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignalReceived() { return s_StopSignal; }

void ResetStopSignal() { s_StopSignal = 0; }

}  // namespace eng
