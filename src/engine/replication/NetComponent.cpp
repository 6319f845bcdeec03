#include "engine/replication/NetComponent.h"

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"

namespace eng {

NetSession* NetComponent::Manager() const { return m_Entity ? m_Entity->Manager() : nullptr; }

bool NetComponent::IsSpawned() const { return m_Entity && m_Entity->IsSpawned(); }

bool NetComponent::IsOwner() const { return m_Entity && m_Entity->IsOwner(); }

bool NetComponent::IsServer() const {
    const NetSession* manager = Manager();
    return manager && manager->IsServer();
}

bool NetComponent::IsClient() const {
    const NetSession* manager = Manager();
    return manager && manager->IsClient();
}

bool NetComponent::IsHost() const {
    const NetSession* manager = Manager();
    return manager && manager->IsHost();
}

ClientId NetComponent::OwnerClientId() const { return m_Entity ? m_Entity->OwnerId() : k_ServerClientId; }

NetObjectId NetComponent::NetId() const { return m_Entity ? m_Entity->Id() : 0; }

ClientId NetComponent::CallSender() const {
    const NetSession* manager = Manager();
    return manager ? manager->m_CallSender : k_ServerClientId;
}

}  // namespace eng
