// Variable changes: the end-of-frame message of each object's changed variables, and taking in
// such a message whole or not at all.

#include <algorithm>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetVar.h"
#include "engine/system/Log.h"

namespace eng {

// Works in three passes: read the values aside, adopt them, then call the handlers. The body is
// the object id, then component index, variable index and value, repeated to the end. Returns true
// once a whole message was taken in, even if no value differed from the current one.
bool NetSession::ApplyVariables(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    uint32_t id = 0;
    stream(id);
    if (!stream.Ok()) {
        ++m_Stats.droppedMalformed;
        return false;
    }
    NetEntity* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return false;
    }
    // Everything is read aside first: a message that fails anywhere changes nothing.
    std::vector<NetVarBase*> touched;
    while (stream.Ok() && !stream.AtEnd()) {
        uint8_t componentIndex = 0;
        uint8_t variableIndex = 0;
        stream(componentIndex, variableIndex);
        // A lone byte left after the last value fails this read, and the message is then counted
        // as malformed below.
        if (!stream.Ok()) break;
        NetComponent* component = ResolveComponent(*object, componentIndex);
        if (!component || variableIndex >= component->m_Variables.size()) {
            ++m_Stats.droppedUnknownObject;
            return false;
        }
        NetVarBase* variable = component->m_Variables[variableIndex];
        // A client may write an owner variable of an object it owns at this moment. One entry
        // outside that rejects the whole message, entries read before it included.
        if (fromClient && (variable->m_Writer != NetWrite::Owner || sender != object->m_Owner)) {
            ++m_Stats.droppedNotAllowed;
            return false;
        }
        // A variable holds one value read aside, so a second entry for it would overwrite the
        // first. The failed stream ends the loop after this round.
        if (std::find(touched.begin(), touched.end(), variable) != touched.end()) stream.Fail();
        variable->ReadIncoming(stream);
        touched.push_back(variable);
    }
    // An object id with no entries after it is malformed too.
    if (!stream.Ok() || touched.empty()) {
        ++m_Stats.droppedMalformed;
        return false;
    }
    std::vector<NetVarBase*> changed;
    // Adoption finishes before the first handler runs, so a handler that looks at another variable
    // of the same message finds its new value.
    for (NetVarBase* variable : touched) {
        if (variable->AdoptIncoming()) changed.push_back(variable);
    }
    // The server passes an owner's change on to the others at the end of the frame.
    if (fromClient) {
        for (NetVarBase* variable : changed) variable->m_Dirty = true;
        // Without this flag SendDirtyVariables would return before it saw the marks just set.
        if (!changed.empty()) m_VariablesDirty = true;
    }
    for (NetVarBase* variable : changed) variable->AnnounceAdopted();
    return true;
}

void NetSession::SendDirtyVariables() {
    // Most frames change nothing, and the objects are not walked for it.
    if (!m_VariablesDirty) return;
    m_VariablesDirty = false;
    for (NetEntity* object : SpawnedObjects()) {
        WriteStream all;
        WriteStream withoutOwnerWrites;  // what the owner gets: its own writes it has already
        bool any = false;
        bool anyForOwner = false;
        all.Value(static_cast<uint32_t>(object->m_Id));
        withoutOwnerWrites.Value(static_cast<uint32_t>(object->m_Id));
        for (NetComponent* component : object->NetComponents()) {
            for (NetVarBase* variable : component->m_Variables) {
                if (!variable->m_Dirty) continue;
                // Cleared ahead of the writer check: a marked server variable on a client is
                // dropped here, not looked at again each frame.
                variable->m_Dirty = false;
                const bool ownerWrites = variable->m_Writer == NetWrite::Owner;
                if (!m_IsServer && !ownerWrites) continue;
                all(component->m_Index, variable->m_Index);
                variable->WriteValue(all);
                any = true;
                if (!ownerWrites) {
                    withoutOwnerWrites(component->m_Index, variable->m_Index);
                    variable->WriteValue(withoutOwnerWrites);
                    anyForOwner = true;
                }
            }
        }
        if (!any) continue;
        const auto kind = static_cast<uint8_t>(MessageKind::Variables);
        if (!m_IsServer) {
            PostToServer(Delivery::Reliable, kind, all.Data());
            ++m_Stats.variableUpdatesSent;
            continue;
        }
        for (ClientId client : m_Clients) {
            if (client == m_LocalId) continue;
            // Say client 3 owns an object whose server variable A and owner variable B changed:
            // client 2 gets A and B, client 3 gets A. If B alone changed, client 3 gets no
            // message.
            if (client != object->m_Owner) {
                Post(client, Delivery::Reliable, kind, all.Data());
                ++m_Stats.variableUpdatesSent;
            } else if (anyForOwner) {
                Post(client, Delivery::Reliable, kind, withoutOwnerWrites.Data());
                ++m_Stats.variableUpdatesSent;
            }
        }
    }
}

}  // namespace eng
