#include "engine/replication/ReplicationSystem.h"

#include <vector>

#include "engine/replication/NetSession.h"

namespace eng {

void ReplicationSystem::OnFrameStart() {
    // A copy: a handler may make or end a manager.
    const std::vector<NetSession*> managers = NetSession::All();
    for (NetSession* manager : managers) manager->Update();
}

void ReplicationSystem::OnEndOfFrame() {
    const std::vector<NetSession*> managers = NetSession::All();
    for (NetSession* manager : managers) manager->Flush();
}

void ReplicationSystem::OnShutdown() {
    const std::vector<NetSession*> managers = NetSession::All();
    for (NetSession* manager : managers) {
        manager->Shutdown();
        manager->Flush();
    }
}

}  // namespace eng
