// Remote calls, variable changes and the clock: what goes out at the end of a frame and what is
// carried out when it arrives.

#include <algorithm>
#include <cmath>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetworkBehaviour.h"
#include "engine/replication/NetworkManager.h"
#include "engine/replication/NetworkObject.h"
#include "engine/replication/NetworkRpc.h"
#include "engine/replication/NetworkVariable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng {

namespace {

constexpr double k_PingInterval = 0.5;      // s between a client's clock pings
constexpr double k_ClockJump = 0.25;        // s; an estimate this far off is taken whole
constexpr double k_ClockBlend = 0.1;        // share of each new estimate taken in
constexpr double k_RoundTripBlend = 0.125;  // share of each new round trip taken in
constexpr double k_MaxRoundTrip = 5.0;      // s; a ping answered later than this proves nothing

// The prefix of a Call body, ahead of the serialised arguments.
struct CallHeader {
    uint32_t object = 0;
    uint8_t behaviour = 0;
    uint8_t rpc = 0;
};

// Writes the fields in the order RunCall reads them; a change to one needs the same change to the
// other.
void WriteHeader(WriteStream& stream, NetObjectId object, uint8_t behaviour, uint8_t index) {
    stream.Value(static_cast<uint32_t>(object));
    stream(behaviour, index);
}

}  // namespace

// Adds the message to the client's outbox for the chosen delivery; nothing is handed to the link
// here. A client without a record is skipped silently, so callers need not check first.
void NetworkManager::Post(ClientId client, Delivery delivery, uint8_t kind, std::span<const uint8_t> body) {
    PeerRecord* record = RecordOf(client);
    if (!record) return;
    Outbox& box = delivery == Delivery::Reliable ? record->reliable : record->unreliable;
    // A refused message is lost, not split or tried again. It counts as oversize and not as sent.
    if (!box.Add(static_cast<MessageKind>(kind), body)) {
        ++m_Stats.droppedOversize;
        LogError("A message of {} bytes is too large to send", body.size());
        return;
    }
    ++m_Stats.messagesSent;
}

// The client's counterpart of Post. Without a server record the message is dropped without a
// count.
void NetworkManager::PostToServer(Delivery delivery, uint8_t kind, std::span<const uint8_t> body) {
    if (!m_Server) return;
    Outbox& box = delivery == Delivery::Reliable ? m_Server->reliable : m_Server->unreliable;
    if (!box.Add(static_cast<MessageKind>(kind), body)) {
        ++m_Stats.droppedOversize;
        LogError("A message of {} bytes is too large to send", body.size());
        return;
    }
    ++m_Stats.messagesSent;
}

// Sorts a call by who makes it and whom it is for. Each refusal happens before a body is written,
// so a refused call leaves nothing in an outbox or the queue.
void NetworkManager::RouteCall(const NetworkRpcBase& rpc, std::vector<uint8_t> arguments,
                               std::span<const ClientId> clients) {
    NetworkObject* object = rpc.m_Behaviour->NetObject();
    if (!object || object->m_Manager != this || !object->m_Spawned || !IsListening()) {
        ++m_Stats.refusedLocally;
        LogWarning("A remote call on an object that is not spawned was dropped");
        return;
    }
    if (!m_IsServer) {
        // Refused at the caller, where the log line points at the mistake; a server receiving such
        // a call would refuse it in RunCall as well.
        if (IsClientTarget(rpc.m_Target)) {
            ++m_Stats.refusedLocally;
            LogError("Only the server makes calls meant for clients (object {})", object->m_Id);
            return;
        }
        if (m_State != NetState::Connected) return;
        WriteStream body;
        WriteHeader(body, object->m_Id, rpc.m_Behaviour->m_Index, rpc.m_Index);
        body.Raw(arguments);
        PostToServer(rpc.m_Delivery, static_cast<uint8_t>(MessageKind::Call), body.Data());
        return;
    }
    if (!IsClientTarget(rpc.m_Target)) {
        QueueSelf(rpc, std::move(arguments));
        return;
    }
    std::vector<ClientId> recipients;
    switch (rpc.m_Target) {
        case RpcTarget::Owner:
            // The server's id stands as owner of what no client owns, so the connection is checked
            // before the owner is made a recipient.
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
                // A linear search through the recipients found so far keeps the caller's order and
                // delivers once per client.
                const bool repeated = std::find(recipients.begin(), recipients.end(), client) != recipients.end();
                if (IsConnected(client) && !repeated) recipients.push_back(client);
            }
            break;
        case RpcTarget::Server:
        case RpcTarget::ServerFromAnyone:
            break;
    }
    WriteStream body;
    WriteHeader(body, object->m_Id, rpc.m_Behaviour->m_Index, rpc.m_Index);
    body.Raw(arguments);
    for (ClientId client : recipients) {
        // The host's own client is reached through the queue, not the link, and so runs the
        // handler later than this call returns.
        if (client == m_LocalId) {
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

// Works through the calls queued up to now. Those made by their handlers go into the emptied
// member queue and run the next time, which keeps two functions that call each other from looping
// here forever.
void NetworkManager::RunQueuedCalls() {
    std::vector<QueuedCall> calls = std::exchange(m_SelfCalls, {});
    for (QueuedCall& call : calls) {
        WriteStream body;
        WriteHeader(body, call.object, call.behaviour, call.rpc);
        body.Raw(call.arguments);
        // Passed as not from a client, which leads RunCall to the check for the server's own
        // calls; the sender is the local id stored with the call.
        RunCall(call.sender, body.Data(), false);
    }
}

// Shared by calls from clients, from the server and from the own queue; fromClient and m_IsServer
// together tell which rules apply. Nothing of the arguments is read until the sender has been
// judged.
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
    // The index comes off the wire, so it is checked against the list before it is used below.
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
    if (!fromClient && m_IsServer && rpc.m_Target == RpcTarget::Server && sender != object->m_Owner) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    if (!fromClient && !m_IsServer && toServer) {
        ++m_Stats.droppedNotAllowed;
        return;
    }
    // Saved and restored like a stack: if a call from client 2 is running and a nested one sets
    // client 4, the first handler sees 2 again once the nested one returns.
    const ClientId outer = std::exchange(m_CallSender, sender);
    if (!rpc.Invoke(stream)) ++m_Stats.droppedMalformed;
    m_CallSender = outer;
}

// Hands each message of a client's packet to its handler, in packet order. Calls, variable changes
// and clock pings are what a client may send; any other kind, a spawn for instance, counts as
// malformed.
void NetworkManager::DispatchFromClient(ClientId client, std::span<const uint8_t> data) {
    const SplitPacket split = SplitMessages(data);
    // A damaged packet is counted once, and the messages that could be split off it are still
    // carried out.
    if (!split.intact) ++m_Stats.droppedMalformed;
    for (const MessageView& message : split.messages) {
        // Looked up again for each message, because a handler run by the one before may have
        // removed the client and its record.
        PeerRecord* record = RecordOf(client);
        if (!record || record->closing) return;  // kicked meanwhile: the rest is not read
        ++m_Stats.messagesReceived;
        switch (message.kind) {
            case MessageKind::Call:
                RunCall(client, message.body, true);
                break;
            case MessageKind::Variables:
                ApplyVariables(client, message.body, true);
                break;
            case MessageKind::Clock:
                OnClockMessage(client, message.body, true);
                break;
            default:
                ++m_Stats.droppedMalformed;
                break;
        }
    }
}

// The client's side of dispatch. Messages take effect in packet order, so a spawn is in place
// before a variable change that follows it in the same packet.
void NetworkManager::DispatchFromServer(std::span<const uint8_t> data) {
    const SplitPacket split = SplitMessages(data);
    if (!split.intact) ++m_Stats.droppedMalformed;
    for (const MessageView& message : split.messages) {
        // Checked for each message, as a handler may have ended the session and the rest must then
        // not touch it.
        if (m_State != NetState::Connecting && m_State != NetState::Connected) return;
        ++m_Stats.messagesReceived;
        // Until the welcome has given this peer its id and clock, other messages are counted and
        // skipped, though the loop goes on: a welcome later in the packet still counts.
        if (m_State == NetState::Connecting && message.kind != MessageKind::Welcome &&
            message.kind != MessageKind::Goodbye) {
            ++m_Stats.droppedMalformed;
            continue;
        }
        switch (message.kind) {
            case MessageKind::Welcome:
                OnWelcome(message.body);
                break;
            case MessageKind::Goodbye: {
                ReadStream stream(message.body);
                std::string reason;
                stream.Text(reason, k_MaxTextBytes);
                // Kept for whoever asks later; the state does not change here. An unreadable text
                // leaves the earlier reason in place.
                if (stream.Ok()) m_DisconnectReason = reason;
                break;
            }
            case MessageKind::Spawn:
                OnSpawnMessage(message.body);
                break;
            case MessageKind::Despawn:
                OnDespawnMessage(message.body);
                break;
            case MessageKind::Owner:
                OnOwnerMessage(message.body);
                break;
            case MessageKind::Variables:
                ApplyVariables(k_ServerClientId, message.body, false);
                break;
            case MessageKind::Call:
                RunCall(k_ServerClientId, message.body, false);
                break;
            case MessageKind::Clock:
                OnClockMessage(k_ServerClientId, message.body, false);
                break;
            default:
                ++m_Stats.droppedMalformed;
                break;
        }
    }
}

// Turns a connecting client into a connected one. A second welcome fails the state check, so the
// local id cannot change in the middle of a session.
void NetworkManager::OnWelcome(std::span<const uint8_t> body) {
    ClientId id = 0;
    double serverTime = 0;
    ReadStream stream(body);
    stream(id, serverTime);
    if (!stream.Ok() || !stream.AtEnd() || m_State != NetState::Connecting || !std::isfinite(serverTime)) {
        ++m_Stats.droppedMalformed;
        return;
    }
    m_LocalId = id;
    // The time the welcome spent travelling is not allowed for, so the first estimate runs behind
    // by about that much until clock answers correct it.
    m_ClockOffset = serverTime - Time::RealNow();
    m_ClockKnown = true;
    // Makes the next SendPing go out without waiting for the interval.
    m_NextPing = 0;
    // The id, clock and state are set before the event, so a listener already sees a connected
    // session.
    m_State = NetState::Connected;
    m_ClientConnected.Raise(id);
}

// Builds the object from its template, reads the starting values aside, and registers it once the
// whole message has proved good. The header holds id, template name, position, rotation, owner and
// behaviour count; a variable count and the values follow for each behaviour.
void NetworkManager::OnSpawnMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    std::string name;
    Vec3 position{0.0f};
    Quat rotation = Quat::Identity();
    ClientId owner = 0;
    uint8_t behaviourCount = 0;
    stream(id);
    stream.Text(name, 255);
    stream(position, rotation, owner, behaviourCount);
    // Id 0 names no object, and ids from k_ObjectIdLimit up are outside the range the server gives
    // out.
    if (!stream.Ok() || id == 0 || id >= k_ObjectIdLimit) {
        ++m_Stats.droppedMalformed;
        return;
    }
    // Checked before anything is made, so a repeated spawn leaves the existing object alone.
    if (m_Objects.count(id) > 0 || !Templates::Has(name)) {
        ++m_Stats.droppedUnknownObject;
        LogWarning("Spawn of object {} from template '{}' dropped: known already or no such template", id, name);
        return;
    }
    GameObject* root = Templates::Instantiate(name, position, rotation);
    NetworkObject* object = root ? root->GetComponent<NetworkObject>() : nullptr;
    // From here on the scene holds a new object, so each failure has to destroy it. A different
    // behaviour count means the two peers' templates do not match, and the values that follow
    // could not be assigned.
    if (!object || !Bind(*object, name) || object->m_Behaviours.size() != behaviourCount) {
        ++m_Stats.droppedUnknownObject;
        if (root) Scene::Destroy(*root);
        return;
    }
    std::vector<NetworkVariableBase*> variables;
    for (NetworkBehaviour* behaviour : object->Behaviours()) {
        uint8_t count = 0;
        stream.Value(count);
        // With a count of 3 against 2 declared variables, the following bytes would be read as the
        // wrong values. The loop still runs to its end, and the check after it rejects the spawn.
        if (count != behaviour->m_Variables.size()) stream.Fail();
        for (NetworkVariableBase* variable : behaviour->m_Variables) {
            variable->ReadIncoming(stream);
            variables.push_back(variable);
        }
    }
    // Bytes left over are refused as well: they show that the two ends disagree on the layout.
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        Scene::Destroy(*root);
        return;
    }
    // In place before the hooks, and without a notice: there is no earlier value to speak of.
    for (NetworkVariableBase* variable : variables) variable->AdoptIncoming();
    // The id, owner and registration come before the hooks, so a hook that asks for them gets the
    // final answers.
    object->m_Id = id;
    object->m_Owner = owner;
    object->m_SpawnOrder = ++m_SpawnCounter;
    m_Objects[id] = {Ref<NetworkObject>(*object)};
    RunSpawnHooks(*object);
}

// Unlike a dropped spawn, this ends an object that has been live, so its hooks must run.
void NetworkManager::OnDespawnMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    stream(id);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetworkObject* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    // The order matters: the hooks run while the object is still registered, then it is released
    // from the session, and it is destroyed last because both earlier steps use it.
    RunDespawnHooks(*object);
    ReleaseObject(*object);
    Scene::Destroy(object->Object());
}

// Checks the message and finds the object; the change itself is left to ApplyOwner.
void NetworkManager::OnOwnerMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    ClientId owner = 0;
    stream(id, owner);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetworkObject* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    ApplyOwner(*object, owner);
}

// Serves both directions. With fromClient set, each entry is checked against the variable's writer
// and the object's owner; from the server, entries are taken without that check. A rejected
// message may leave values read aside, which the next ReadIncoming overwrites.
bool NetworkManager::ApplyVariables(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    uint32_t id = 0;
    stream(id);
    if (!stream.Ok()) {
        ++m_Stats.droppedMalformed;
        return false;
    }
    NetworkObject* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return false;
    }
    // Everything is read aside first: a message that fails anywhere changes nothing.
    std::vector<NetworkVariableBase*> touched;
    while (stream.Ok() && !stream.AtEnd()) {
        uint8_t behaviourIndex = 0;
        uint8_t variableIndex = 0;
        stream(behaviourIndex, variableIndex);
        // The body ended between the two indices, so there is no variable to look up.
        if (!stream.Ok()) break;
        NetworkBehaviour* behaviour = ResolveBehaviour(*object, behaviourIndex);
        if (!behaviour || variableIndex >= behaviour->m_Variables.size()) {
            ++m_Stats.droppedUnknownObject;
            return false;
        }
        NetworkVariableBase* variable = behaviour->m_Variables[variableIndex];
        // The owner is compared as it stands on arrival: a change sent just before the object
        // passed to another client is refused.
        if (fromClient && (variable->m_Writer != NetWrite::Owner || sender != object->m_Owner)) {
            ++m_Stats.droppedNotAllowed;
            return false;
        }
        // A repeat is an error, not a later value to prefer; the whole message falls with it.
        if (std::find(touched.begin(), touched.end(), variable) != touched.end()) stream.Fail();
        variable->ReadIncoming(stream);
        touched.push_back(variable);
    }
    // Rejects a short value, a repeated variable and a message that names no variable at all.
    if (!stream.Ok() || touched.empty()) {
        ++m_Stats.droppedMalformed;
        return false;
    }
    std::vector<NetworkVariableBase*> changed;
    for (NetworkVariableBase* variable : touched) {
        // Values equal to the current one drop out here, so they are neither announced nor passed
        // on.
        if (variable->AdoptIncoming()) changed.push_back(variable);
    }
    // The server passes an owner's change on to the others at the end of the frame.
    if (fromClient) {
        // Marked before the handlers run. SendDirtyVariables then sends the value current at the
        // end of the frame, including a later change made by a handler.
        for (NetworkVariableBase* variable : changed) variable->m_Dirty = true;
    }
    // Handlers run in the order of the entries, which the sender writes by behaviour and then by
    // variable.
    for (NetworkVariableBase* variable : changed) variable->AnnounceAdopted();
    return true;
}

// Walks the spawned objects and posts at most one message per object and recipient, however many
// of its variables changed. Several writes to one variable in a frame go out as the last value.
void NetworkManager::SendDirtyVariables() {
    for (NetworkObject* object : SpawnedObjects()) {
        WriteStream all;
        WriteStream withoutOwnerWrites;  // what the owner gets: its own writes it has already
        bool any = false;
        bool anyForOwner = false;
        all.Value(static_cast<uint32_t>(object->m_Id));
        withoutOwnerWrites.Value(static_cast<uint32_t>(object->m_Id));
        for (NetworkBehaviour* behaviour : object->Behaviours()) {
            for (NetworkVariableBase* variable : behaviour->m_Variables) {
                if (!variable->m_Dirty) continue;
                variable->m_Dirty = false;
                const bool ownerWrites = variable->m_Writer == NetWrite::Owner;
                // A client sends only owner variables. The mark is already gone, so a server
                // variable marked on a client is forgotten.
                if (!m_IsServer && !ownerWrites) continue;
                all(behaviour->m_Index, variable->m_Index);
                variable->WriteValue(all);
                any = true;
                if (!ownerWrites) {
                    withoutOwnerWrites(behaviour->m_Index, variable->m_Index);
                    variable->WriteValue(withoutOwnerWrites);
                    anyForOwner = true;
                }
            }
        }
        // The streams hold the object id from the start, so their size cannot show whether there
        // is a change; the flags do.
        if (!any) continue;
        const auto kind = static_cast<uint8_t>(MessageKind::Variables);
        if (!m_IsServer) {
            PostToServer(Delivery::Reliable, kind, all.Data());
            ++m_Stats.variableUpdatesSent;
            continue;
        }
        for (ClientId client : m_Clients) {
            // The host's own client works on these same variables and needs no message.
            if (client == m_LocalId) continue;
            // The owner must not get its own writes back: had it set 5 and then 6, an echo of the
            // 5 would be adopted over the 6. If nothing but owner variables changed, it gets no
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

// Does nothing until the interval has passed, so it may be called each frame. A lost ping is not
// repeated; the next one takes its place.
void NetworkManager::SendPing() {
    const double now = Time::RealNow();
    if (now < m_NextPing) return;
    m_NextPing = now + k_PingInterval;
    WriteStream body;
    double stamp = now;
    // Fills the server time's place, so ping and answer share one layout and OnClockMessage reads
    // both alike.
    double unanswered = 0;
    body(stamp, unanswered);
    PostToServer(Delivery::Unreliable, static_cast<uint8_t>(MessageKind::Clock), body.Data());
}

// On the server, answers a ping; on a client, takes the answer into the round trip and the clock
// offset, which is server time minus local real time.
void NetworkManager::OnClockMessage(ClientId sender, std::span<const uint8_t> body, bool fromClient) {
    ReadStream stream(body);
    double stamp = 0;
    double serverTime = 0;
    stream(stamp, serverTime);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    if (fromClient) {
        // The answer carries the client's own stamp back, so it can time the round trip itself.
        WriteStream answer;
        double now = ServerTime();
        answer(stamp, now);
        Post(sender, Delivery::Unreliable, static_cast<uint8_t>(MessageKind::Clock), answer.Data());
        return;
    }
    const double now = Time::RealNow();
    const double roundTrip = now - stamp;
    // Written as a negated range so that a stamp that is not a number fails it too. The message
    // comes off the wire, and one bad value would stay in the running averages.
    if (!std::isfinite(serverTime) || !(roundTrip >= 0 && roundTrip <= k_MaxRoundTrip)) return;
    // A negative m_RoundTrip means nothing has been measured yet, and the first value is taken
    // whole. Afterwards 0.100 s followed by 0.180 s gives 0.110 s.
    m_RoundTrip = m_RoundTrip < 0 ? roundTrip : m_RoundTrip + (roundTrip - m_RoundTrip) * k_RoundTripBlend;
    // The answer is taken to have spent half the round trip on its way. Sent at 10.0, back at 10.2
    // with server time 50.0: the server's clock is now near 50.1, so the offset is 39.9.
    const double offset = serverTime + roundTrip * 0.5 - now;
    // A large error is corrected in one step, as blending would take many answers to close it; a
    // small one is smoothed so that network jitter does not shake the clock. From 39.8 an estimate
    // of 39.9 moves the offset to 39.81, while one of 40.2 replaces it.
    if (!m_ClockKnown || std::abs(offset - m_ClockOffset) > k_ClockJump) {
        m_ClockOffset = offset;
    } else {
        m_ClockOffset += (offset - m_ClockOffset) * k_ClockBlend;
    }
    m_ClockKnown = true;
}

}  // namespace eng
