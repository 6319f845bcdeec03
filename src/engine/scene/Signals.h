#pragma once
// The operating system's requests to stop (SIGINT, SIGTERM), turned into a flag the loop polls.

namespace eng {

void InstallStopSignals();
// The signal number of the first stop request since the last reset, or 0.
int StopSignalReceived();
void ResetStopSignal();

}  // namespace eng
