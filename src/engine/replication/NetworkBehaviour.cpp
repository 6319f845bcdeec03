/*
 * Answers a behaviour's questions about its session by asking its object, and through that the
 * manager, at each call, so a change of owner shows at once. Before an object is bound, the
 * yes-or-no questions answer false.
 */
#include "engine/replication/NetworkBehaviour.h"

#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"

namespace eng {

NetworkManager* NetworkBehaviour::Manager() const { return m_NetObject ? m_NetObject->Manager() : nullptr; }

bool NetworkBehaviour::IsSpawned() const { return m_NetObject && m_NetObject->IsSpawned(); }

bool NetworkBehaviour::IsOwner() const { return m_NetObject && m_NetObject->IsOwner(); }

bool NetworkBehaviour::IsServer() const {
    const NetworkManager* manager = Manager();
    return manager && manager->IsServer();
}

bool NetworkBehaviour::IsClient() const {
    const NetworkManager* manager = Manager();
    return manager && manager->IsClient();
}

bool NetworkBehaviour::IsHost() const {
    const NetworkManager* manager = Manager();
    return manager && manager->IsHost();
}

// The fallback is the server's own id, so an unbound behaviour looks like one the server owns.
ClientId NetworkBehaviour::OwnerClientId() const { return m_NetObject ? m_NetObject->OwnerId() : k_ServerClientId; }

NetObjectId NetworkBehaviour::NetworkObjectId() const { return m_NetObject ? m_NetObject->Id() : 0; }

// Meaningful while RunCall is invoking a handler, which sets the sender before and restores it
// afterwards.
ClientId NetworkBehaviour::RpcSender() const {
    const NetworkManager* manager = Manager();
    return manager ? manager->m_CallSender : k_ServerClientId;
}

}  // namespace eng
