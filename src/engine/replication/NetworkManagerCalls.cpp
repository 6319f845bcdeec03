// Remote calls: where each target goes, the queue of calls to oneself, and the judging of a call
// when it arrives.

#include <algorithm>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkRpc.h"
#include "engine/replication/NetworkVariable.h"
#include "engine/system/Log.h"

namespace eng {

namespace {

// Names the called function by object, behaviour and place in the behaviour's list; the arguments
// follow it directly.
struct CallHeader {
    uint32_t object = 0;
    uint8_t behaviour = 0;
    uint8_t rpc = 0;
};

// The order must match the read at the top of RunCall. Narrowing the id loses nothing, as ids stay
// below k_ObjectIdLimit, which is 2^30.
void WriteHeader(WriteStream& stream, NetObjectId object, uint8_t behaviour, uint8_t index) {
    stream.Value(static_cast<uint32_t>(object));
    stream(behaviour, index);
}

}  // namespace

// A client can only post to the server; the server either queues the call for itself or works out
// the recipients and posts one shared body to each. The arguments arrive already serialised and
// are passed on as bytes.
void NetworkManager::RouteCall(const NetworkRpcBase& rpc, std::vector<uint8_t> arguments,
                               std::span<const ClientId> clients) {
    NetworkObject* object = rpc.m_Behaviour->NetObject();
    if (!object || object->m_Manager != this || !object->m_Spawned || !IsListening()) {
        ++m_Stats.refusedLocally;
        LogWarning("A remote call on an object that is not spawned was dropped");
        return;
    }
    if (!m_IsServer) {
        if (IsClientTarget(rpc.m_Target)) {
            ++m_Stats.refusedLocally;
            LogError("Only the server makes calls meant for clients (object {})", object->m_Id);
            return;
        }
        // In any state but Connected the call is dropped without a count or a log line.
        if (m_State != NetState::Connected) return;
        WriteStream body;
        WriteHeader(body, object->m_Id, rpc.m_Behaviour->m_Index, rpc.m_Index);
        body.Raw(arguments);
        PostToServer(rpc.m_Delivery, static_cast<uint8_t>(MessageKind::Call), body.Data());
        return;
    }
    // Ownership is not looked at here; RunCall judges it when the queue is run.
    if (!IsClientTarget(rpc.m_Target)) {
        QueueSelf(rpc, std::move(arguments));
        return;
    }
    std::vector<ClientId> recipients;
    switch (rpc.m_Target) {
        case RpcTarget::Owner:
            // An owner that is not a connected client leaves the list empty, and the call goes
            // nowhere.
            if (IsConnected(object->m_Owner)) recipients.push_back(object->m_Owner);
            break;
        case RpcTarget::Everyone:
            recipients = m_Clients;
            break;
        case RpcTarget::NotOwner:
            for (ClientId client : m_Clients) {
                if (client != object->m_Owner) recipients.push_back(client);
            }
            break;
        case RpcTarget::List:
            for (ClientId client : clients) {
                // The caller's list may hold repeats or clients that have left: with 2, 2, 5 and
                // client 5 gone, client 2 gets the call once.
                const bool repeated = std::find(recipients.begin(), recipients.end(), client) != recipients.end();
                if (IsConnected(client) && !repeated) recipients.push_back(client);
            }
            break;
        // Both targets returned above through QueueSelf; the cases keep the switch complete.
        case RpcTarget::Server:
        case RpcTarget::ServerFromAnyone:
            break;
    }
    WriteStream body;
    WriteHeader(body, object->m_Id, rpc.m_Behaviour->m_Index, rpc.m_Index);
    body.Raw(arguments);
    for (ClientId client : recipients) {
        if (client == m_LocalId) {
            // Copied, not moved, because QueueSelf takes the bytes over while body stays in use
            // for the remaining recipients.
            QueueSelf(rpc, arguments);  // the host's own client
        } else {
            Post(client, rpc.m_Delivery, static_cast<uint8_t>(MessageKind::Call), body.Data());
        }
    }
}

void NetworkManager::QueueSelf(const NetworkRpcBase& rpc, std::vector<uint8_t> arguments) {
    // Run at the next receive, never inside the caller: a handler may re-enter what made the call.
    m_SelfCalls.push_back(
        {rpc.m_Behaviour->NetObject()->m_Id, rpc.m_Behaviour->m_Index, rpc.m_Index, m_LocalId, std::move(arguments)});
}

void NetworkManager::RunQueuedCalls() {
    // The queue is emptied before the first handler runs. A call that a handler makes to itself
    // lands in the fresh queue and waits for the next run, so the loop cannot be extended or its
    // vector moved under it.
    std::vector<QueuedCall> calls = std::exchange(m_SelfCalls, {});
    for (QueuedCall& call : calls) {
        // Put back into wire form so that a call to oneself passes the same lookups and checks as
        // one from the network. The object is found again by id, so one that is gone by now ends
        // as an unknown object.
        WriteStream body;
        WriteHeader(body, call.object, call.behaviour, call.rpc);
        body.Raw(call.arguments);
        RunCall(call.sender, body.Data(), false);
    }
}

// Finds the function by its header, judges the sender, then hands the rest of the stream to the
// function to read its arguments.
void NetworkManager::RunCall(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    CallHeader header;
    stream(header.object, header.behaviour, header.rpc);
    if (!stream.Ok()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetworkObject* object = Resolve(header.object);
    NetworkBehaviour* behaviour = object ? ResolveBehaviour(*object, header.behaviour) : nullptr;
    if (!behaviour || header.rpc >= behaviour->m_Rpcs.size()) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    NetworkRpcBase& rpc = *behaviour->m_Rpcs[header.rpc];
    const bool toServer = !IsClientTarget(rpc.m_Target);
    // Judged here, on arrival: a client may only reach the server, and an owner-only call only from
    // the owner of this moment. Calls meant for clients from a client would otherwise run on a host.
    if (fromClient && (!toServer || (rpc.m_Target == RpcTarget::Server && sender != object->m_Owner))) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // A queued call from the server itself obeys the owner rule too: if client 3 owns the object,
    // a host calling as 0 is refused.
    if (!fromClient && m_IsServer && rpc.m_Target == RpcTarget::Server && sender != object->m_Owner) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // A client has no business running a call aimed at the server, even when the server sent it.
    if (!fromClient && !m_IsServer && toServer) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // The outer sender is put back afterwards, so a handler reached from within another handler
    // does not leave the first with the wrong RpcSender.
    const ClientId outer = std::exchange(m_CallSender, sender);
    if (!rpc.Invoke(stream)) ++m_Stats.droppedMalformed;
    m_CallSender = outer;
}

}  // namespace eng
