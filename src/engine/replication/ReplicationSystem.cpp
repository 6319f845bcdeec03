#include "engine/replication/ReplicationSystem.h"

#include <vector>

#include "engine/replication/NetSession.h"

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
    const std::vector<NetSession*> sessions = NetSession::All();
    for (NetSession* session : sessions) {
        session->Shutdown();
        session->Flush();
    }
}

}  // namespace eng
