/*
 * Answers questions about a component's place on the network by following its entity pointer to
 * the entity and from there to the session; without an entity the answers are false, null, zero or
 * the server's id.
 */
#include "engine/replication/NetComponent.h"

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"

namespace eng {

NetSession* NetComponent::Session() const { return m_Entity ? m_Entity->Session() : nullptr; }

bool NetComponent::IsSpawned() const { return m_Entity && m_Entity->IsSpawned(); }

bool NetComponent::IsOwner() const { return m_Entity && m_Entity->IsOwner(); }

bool NetComponent::IsServer() const {
    const NetSession* session = Session();
    return session && session->IsServer();
}

bool NetComponent::IsClient() const {
    const NetSession* session = Session();
    return session && session->IsClient();
}

bool NetComponent::IsHost() const {
    const NetSession* session = Session();
    return session && session->IsHost();
}

ClientId NetComponent::OwnerClientId() const { return m_Entity ? m_Entity->OwnerId() : k_ServerClientId; }

NetObjectId NetComponent::NetId() const { return m_Entity ? m_Entity->Id() : 0; }

// The sender is one field on the session, shared by its components, so a handler that needs it
// later should keep a copy.
ClientId NetComponent::CallSender() const {
    const NetSession* session = Session();
    return session ? session->m_CallSender : k_ServerClientId;
}

}  // namespace eng
