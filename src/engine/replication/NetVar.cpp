/*
 * Decides whether this peer may write a variable now and whether a write must be announced and
 * sent. The typed variable's Set goes through CheckWrite first, then Live, and calls MarkDirty for
 * a live variable; the session picks the mark up when it sends changes. Refusals are logged and
 * counted in the session's statistics.
 */
#include "engine/replication/NetVar.h"

#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"

namespace eng {

// Members register in declaration order, and a received variable index is looked up by that
// position, so both ends must declare the same variables in the same order.
NetVarBase::NetVarBase(NetComponent* component, NetWrite writer) : m_Component(component), m_Writer(writer) {
    m_Component->m_Variables.push_back(this);
}

bool NetVarBase::CanWrite() const {
    const NetEntity* object = m_Component->Entity();
    // Not on the network yet: whoever made the copy fills it in.
    if (!object || !object->IsSpawned()) return true;
    const NetSession* session = object->Session();
    if (!session) return true;
    // The server's own spawn hooks set up every value the spawn carries.
    if (object->m_Spawning && session->IsServer()) return true;
    return m_Writer == NetWrite::Server ? session->IsServer() : object->IsOwner();
}

bool NetVarBase::CheckWrite() const {
    if (CanWrite()) return true;
    const NetEntity* object = m_Component->Entity();
    if (NetSession* session = object->Session()) ++session->m_Stats.refusedLocally;
    LogWarning("Variable {} of object {} is written by the {}; this peer's write was refused", m_Index, object->Id(),
               m_Writer == NetWrite::Server ? "server" : "owner");
    return false;
}

void NetVarBase::RefuseOversize() const {
    const NetEntity* object = m_Component->Entity();
    if (NetSession* session = object ? object->Session() : nullptr) ++session->m_Stats.refusedLocally;
    LogWarning("Variable {} of object {}: a value too long to send was refused", m_Index, object ? object->Id() : 0);
}

void NetVarBase::MarkDirty() {
    m_Dirty = true;
    // Both marks are needed: the session's flag gets the objects walked, the variable's own picks
    // it out.
    if (NetSession* session = m_Component->Entity()->Session()) session->m_VariablesDirty = true;
}

bool NetVarBase::Live() const {
    const NetEntity* object = m_Component->Entity();
    return object && object->IsSpawned() && !object->m_Spawning && object->Session();
}

}  // namespace eng
