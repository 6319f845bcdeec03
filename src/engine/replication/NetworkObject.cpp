/*
 * Answers ownership questions, lists the behaviours that still exist and reports the object's
 * destruction to its manager.
 */
#include "engine/replication/NetworkObject.h"

#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"

namespace eng {

bool NetworkObject::IsOwner() const { return m_Manager && m_Spawned && m_Owner == m_Manager->LocalClientId(); }

std::vector<NetworkBehaviour*> NetworkObject::Behaviours() const {
    std::vector<NetworkBehaviour*> behaviours;
    behaviours.reserve(m_Behaviours.size());
    for (const Ref<NetworkBehaviour>& behaviour : m_Behaviours) {
        if (NetworkBehaviour* live = behaviour.Get()) behaviours.push_back(live);
    }
    return behaviours;
}

// An object that was never bound has no manager to tell; for a bound but unspawned one,
// ObjectDestroyed does nothing.
void NetworkObject::OnDestroy() {
    if (m_Manager) m_Manager->ObjectDestroyed(*this);
}

}  // namespace eng
