#pragma once
// The server switch: a process started with "-server" is a dedicated server. It opens no window,
// headset or sound device, and runs until it is stopped.

namespace qm {

class DedicatedServer {
public:
    // Decided from the process arguments on first use and never changed afterwards.
    static bool Active();
    // Once the first scene has loaded: a server lets go of what only a player needs.
    static void ShutdownXR();
};

}  // namespace qm
