#include "engine/replication/ReplicationSystem.h"

#include <vector>

#include "engine/replication/NetworkManager.h"

namespace eng {

void ReplicationSystem::OnFrameStart() {
    // A copy: a handler may make or end a manager.
    const std::vector<NetworkManager*> managers = NetworkManager::All();
    for (NetworkManager* manager : managers) manager->Update();
}

void ReplicationSystem::OnEndOfFrame() {
    const std::vector<NetworkManager*> managers = NetworkManager::All();
    for (NetworkManager* manager : managers) manager->Flush();
}

void ReplicationSystem::OnShutdown() {
    const std::vector<NetworkManager*> managers = NetworkManager::All();
    for (NetworkManager* manager : managers) {
        manager->Shutdown();
        manager->Flush();
    }
}

}  // namespace eng
