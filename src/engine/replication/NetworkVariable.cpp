/*
 * Registers variables with their behaviour and decides whether this peer may write them. CanWrite
 * gives the answer, and CheckWrite adds the counting and logging of refusals.
 */
#include "engine/replication/NetworkVariable.h"

#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/system/Log.h"

namespace eng {

NetworkVariableBase::NetworkVariableBase(NetworkBehaviour* behaviour, NetWrite writer)
    : m_Behaviour(behaviour), m_Writer(writer) {
    // Bind numbers variables by their place in this list.
    m_Behaviour->m_Variables.push_back(this);
}

bool NetworkVariableBase::CanWrite() const {
    const NetworkObject* object = m_Behaviour->NetObject();
    // Not on the network yet: whoever made the copy fills it in.
    if (!object || !object->IsSpawned()) return true;
    const NetworkManager* manager = object->Manager();
    if (!manager) return true;
    // The server's own spawn hooks set up every value the spawn carries.
    if (object->m_Spawning && manager->IsServer()) return true;
    // Being the server gives no right to an owner-written variable once the spawn hooks are done.
    return m_Writer == NetWrite::Server ? manager->IsServer() : object->IsOwner();
}

bool NetworkVariableBase::CheckWrite() const {
    if (CanWrite()) return true;
    // Needs no null check: CanWrite refuses only when both the object and its manager exist.
    const NetworkObject* object = m_Behaviour->NetObject();
    if (NetworkManager* manager = object->Manager()) ++manager->m_Stats.refusedLocally;
    LogWarning("Variable {} of object {} is written by the {}; this peer's write was refused", m_Index, object->Id(),
               m_Writer == NetWrite::Server ? "server" : "owner");
    return false;
}

// False during the spawn hooks, whose values travel in the spawn message.
bool NetworkVariableBase::Live() const {
    const NetworkObject* object = m_Behaviour->NetObject();
    return object && object->IsSpawned() && !object->m_Spawning && object->Manager();
}

}  // namespace eng
