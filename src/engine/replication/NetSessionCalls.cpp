// Remote calls: where each target goes, the queue of calls to oneself, and the judging of a call
// when it arrives.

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

namespace {

// Carries a remote call from where it is made to where it runs. RouteCall chooses the path by role
// and target: a client posts to the server, the server posts to each recipient, and calls a
// process makes to itself wait in m_SelfCalls. RunQueuedCalls later turns those into the same
// header and argument bytes that arrive over a link, so both paths end in RunCall. There the
// object, component and call are found by number, the sender is judged, and the handler runs with
// m_CallSender set.
struct CallHeader {
    uint32_t object = 0;
    uint8_t component = 0;
    uint8_t call = 0;
};

// RunCall reads these three in the same order. The arguments follow with no length of their own,
// so the handler reads from wherever the header ended.
void WriteHeader(WriteStream& stream, NetObjectId object, uint8_t component, uint8_t index) {
    stream.Value(static_cast<uint32_t>(object));
    stream(component, index);
}

}  // namespace

void NetSession::RouteCall(const NetCallBase& call, std::vector<uint8_t> arguments, std::span<const ClientId> clients) {
    NetEntity* object = call.m_Component->Entity();
    if (!object || object->m_Session != this || !object->m_Spawned || !IsListening()) {
        ++m_Stats.refusedLocally;
        LogWarning("A remote call on an object that is not spawned was dropped");
        return;
    }
    if (!m_IsServer) {
        if (IsClientTarget(call.m_Target)) {
            ++m_Stats.refusedLocally;
            LogError("Only the server makes calls meant for clients (object {})", object->m_Id);
            return;
        }
        if (m_State != NetState::Connected) return;
        WriteStream body;
        WriteHeader(body, object->m_Id, call.m_Component->m_Index, call.m_Index);
        body.Raw(arguments);
        // PostToServer leaves calls out of recordBytesSent, so the bytes are added here, and only
        // those of the arguments, not the header.
        if (PostToServer(call.m_Delivery, static_cast<uint8_t>(MessageKind::Call), body.Data())) {
            m_Stats.recordBytesSent += arguments.size();
        }
        return;
    }
    if (!IsClientTarget(call.m_Target)) {
        QueueSelf(call, std::move(arguments));
        return;
    }
    std::vector<ClientId> recipients;
    switch (call.m_Target) {
        case CallTarget::Owner:
            // If the owner is not connected the list stays empty, and the loop below sends
            // nothing.
            if (IsConnected(object->m_Owner)) recipients.push_back(object->m_Owner);
            break;
        case CallTarget::Everyone:
            recipients = m_Clients;
            break;
        case CallTarget::NotOwner:
            for (ClientId client : m_Clients) {
                if (client != object->m_Owner) recipients.push_back(client);
            }
            break;
        case CallTarget::List:
            for (ClientId client : clients) {
                // A client named twice gets the call once: with clients {3, 3, 9} and 9 not
                // connected, recipients ends as {3}.
                const bool repeated = std::find(recipients.begin(), recipients.end(), client) != recipients.end();
                if (IsConnected(client) && !repeated) recipients.push_back(client);
            }
            break;
        case CallTarget::Server:
        case CallTarget::ServerFromAnyone:
            break;
    }
    WriteStream body;
    WriteHeader(body, object->m_Id, call.m_Component->m_Index, call.m_Index);
    body.Raw(arguments);
    for (ClientId client : recipients) {
        if (client == m_LocalId) {
            // Copied rather than moved, because later turns of the loop still read
            // arguments.size().
            QueueSelf(call, arguments);  // the host's own client
        } else if (Post(client, call.m_Delivery, static_cast<uint8_t>(MessageKind::Call), body.Data())) {
            m_Stats.recordBytesSent += arguments.size();
        }
    }
}

// Keeps numbers instead of pointers, so an object despawned before the queue runs is simply not
// found by RunCall and the call is dropped. The component must have an entity, which RouteCall has
// checked.
void NetSession::QueueSelf(const NetCallBase& call, std::vector<uint8_t> arguments) {
    // Run at the next receive, never inside the caller: a handler may re-enter what made the call.
    m_SelfCalls.push_back(
        {call.m_Component->Entity()->m_Id, call.m_Component->m_Index, call.m_Index, m_LocalId, std::move(arguments)});
}

void NetSession::RunQueuedCalls() {
    // The queue is emptied before anything runs. A handler that makes another call to itself then
    // adds to the fresh m_SelfCalls, which leaves this loop undisturbed and puts the new call off
    // until the next run.
    std::vector<QueuedCall> calls = std::exchange(m_SelfCalls, {});
    for (QueuedCall& call : calls) {
        WriteStream body;
        WriteHeader(body, call.object, call.component, call.call);
        body.Raw(call.arguments);
        RunCall(call.sender, body.Data(), false);
    }
}

void NetSession::RunCall(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    CallHeader header;
    stream(header.object, header.component, header.call);
    if (!stream.Ok()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetEntity* object = Resolve(header.object);
    NetComponent* component = object ? ResolveComponent(*object, header.component) : nullptr;
    // Both numbers come from the message, so they are checked against this object's own lists
    // before being used as indexes.
    if (!component || header.call >= component->m_Calls.size()) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    NetCallBase& call = *component->m_Calls[header.call];
    const bool toServer = !IsClientTarget(call.m_Target);
    // Judged here, on arrival: a client may only reach the server, and an owner-only call only from
    // the owner of this moment. Calls meant for clients from a client would otherwise run on a host.
    if (fromClient && (!toServer || (call.m_Target == CallTarget::Server && sender != object->m_Owner))) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // The host is held to the same ownership rule as its clients. Ownership is compared when the
    // queued call runs, so a change made since it was queued counts.
    if (!fromClient && m_IsServer && call.m_Target == CallTarget::Server && sender != object->m_Owner) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // A client runs only calls meant for clients, even when the message comes from the server.
    if (!fromClient && !m_IsServer && toServer) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // The previous sender is put back afterwards, so a call run from inside another handler does
    // not change who the outer handler sees as its caller.
    const ClientId outer = std::exchange(m_CallSender, sender);
    if (!call.Invoke(stream)) ++m_Stats.droppedMalformed;
    m_CallSender = outer;
}

}  // namespace eng
