/*
 * Works out ownership and live components for an object's root and passes its destruction on to
 * the session.
 */
#include "engine/replication/NetEntity.h"

#include "engine/replication/NetComponent.h"
#include "engine/replication/NetSession.h"

namespace eng {

// An unspawned object's owner defaults to the server's id, so without the spawned test the server
// would seem to own it.
bool NetEntity::IsOwner() const { return m_Session && m_Spawned && m_Owner == m_Session->LocalClientId(); }

std::vector<NetComponent*> NetEntity::NetComponents() const {
    std::vector<NetComponent*> components;
    components.reserve(m_NetComponents.size());
    for (const Ref<NetComponent>& component : m_NetComponents) {
        if (NetComponent* live = component.Get()) components.push_back(live);
    }
    return components;
}

void NetEntity::OnDestroy() {
    if (m_Session) m_Session->ObjectDestroyed(*this);
}

}  // namespace eng
