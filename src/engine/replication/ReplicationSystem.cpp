#include "engine/replication/ReplicationSystem.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/replication/NetSession.h"
#include "engine/system/Time.h"

namespace eng {

void ReplicationSystem::OnFrameStart() {
    // A copy: a handler may make or end a session.
    const std::vector<NetSession*> sessions = NetSession::All();
    for (NetSession* session : sessions) session->Update();
}

void ReplicationSystem::OnEndOfFrame() {
    const std::vector<NetSession*> sessions = NetSession::All();
    for (NetSession* session : sessions) session->Flush();
}

void ReplicationSystem::OnShutdown() {
    // There are no more frames to carry the goodbyes, so they are given their linger time here:
    // peers then learn of the end at once instead of timing out.
    const std::vector<NetSession*> sessions = NetSession::All();
    double linger = 0;
    for (NetSession* session : sessions) {
        linger = std::max(linger, session->Settings().shutdownLinger);
        session->Shutdown();
    }
    const double deadline = Time::RealNow() + linger;
    while (Time::RealNow() < deadline) {
        bool running = false;
        for (NetSession* session : sessions) {
            session->Update();
            running = running || session->IsRunning();
        }
        if (!running) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace eng
