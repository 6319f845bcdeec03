// What arrives from a peer, sorted by kind and carried out, and the outboxes messages wait in
// until the end of the frame.

#include <cmath>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetMessages.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetSession.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng {

// Puts outgoing messages into a peer's outbox and carries out incoming ones by kind. The two
// dispatchers split a packet and hand each message on: a client may send only calls, variables and
// clock pings, while the server may also welcome, spawn, despawn and move ownership. On a client,
// OnWelcome must come first, since it moves the state from Connecting to Connected and other kinds
// except a goodbye are refused until then. The object handlers then keep m_Objects in step with
// the server, checking each body before they change anything registered there.
bool NetSession::Post(ClientId client, Delivery delivery, uint8_t kind, std::span<const uint8_t> body) {
    PeerRecord* record = RecordOf(client);
    if (!record) return false;
    Outbox& box = delivery == Delivery::Reliable ? record->reliable : record->unreliable;
    if (!box.Add(static_cast<MessageKind>(kind), body)) {
        ++m_Stats.droppedOversize;
        LogError("A message of {} bytes is too large to send", body.size());
        return false;
    }
    ++m_Stats.messagesSent;
    // Calls are left out because RouteCall adds their argument bytes itself; counting them here
    // too would count them twice.
    if (kind != static_cast<uint8_t>(MessageKind::Call)) m_Stats.recordBytesSent += body.size();
    return true;
}

// The client's counterpart of Post, with the server's record as the one destination. A result of
// true means the message is in the outbox, not that it has left.
bool NetSession::PostToServer(Delivery delivery, uint8_t kind, std::span<const uint8_t> body) {
    if (!m_Server) return false;
    Outbox& box = delivery == Delivery::Reliable ? m_Server->reliable : m_Server->unreliable;
    if (!box.Add(static_cast<MessageKind>(kind), body)) {
        ++m_Stats.droppedOversize;
        LogError("A message of {} bytes is too large to send", body.size());
        return false;
    }
    ++m_Stats.messagesSent;
    if (kind != static_cast<uint8_t>(MessageKind::Call)) m_Stats.recordBytesSent += body.size();
    return true;
}

void NetSession::DispatchFromClient(ClientId client, std::span<const uint8_t> data) {
    const SplitPacket split = SplitMessages(data);
    // A damaged packet counts once, and the messages that could be split from it are still
    // handled.
    if (!split.intact) ++m_Stats.droppedMalformed;
    for (const MessageView& message : split.messages) {
        // Looked up again for each message, because the handler of the one before may have removed
        // the record or marked it closing.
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
            // Kinds that give orders, such as Spawn or Owner, end here when a client sends them.
            default:
                ++m_Stats.droppedMalformed;
                break;
        }
    }
}

void NetSession::DispatchFromServer(std::span<const uint8_t> data) {
    const SplitPacket split = SplitMessages(data);
    if (!split.intact) ++m_Stats.droppedMalformed;
    for (const MessageView& message : split.messages) {
        // Checked for each message because handling one can change the state. In a packet holding
        // a Welcome and then a Spawn, the Welcome sets Connected and the Spawn is then accepted;
        // after a shutdown the rest is left unread.
        if (m_State != NetState::Connecting && m_State != NetState::Connected) return;
        ++m_Stats.messagesReceived;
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
                // Only the reason is kept. The session itself ends when the link is reported gone,
                // in OnPeerGone.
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

void NetSession::OnWelcome(std::span<const uint8_t> body) {
    ClientId id = 0;
    double serverTime = 0;
    ReadStream stream(body);
    stream(id, serverTime);
    // A second Welcome fails the state test, so the local id cannot change in the middle of a
    // session.
    if (!stream.Ok() || !stream.AtEnd() || m_State != NetState::Connecting || !std::isfinite(serverTime)) {
        ++m_Stats.droppedMalformed;
        return;
    }
    m_LocalId = id;
    // A first estimate that ignores the message's travel time: a server time of 100.0 read at a
    // local 40.0 gives an offset of 60.0. Setting m_NextPing to 0 lets the next SendPing go at
    // once, and its answer corrects the offset.
    m_ClockOffset = serverTime - Time::RealNow();
    m_ClockKnown = true;
    m_NextPing = 0;
    m_State = NetState::Connected;
    // Raised last, so listeners already see the new id, the clock and the Connected state.
    m_ClientConnected.Raise(id);
}

// Rebuilds the object from the local template of the same name and fills in the values sent. The
// fields are read in the order SpawnMessage writes them, so the two must change together.
void NetSession::OnSpawnMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    std::string name;
    Vec3 position{0.0f};
    Quat rotation = Quat::Identity();
    ClientId owner = 0;
    uint8_t componentCount = 0;
    stream(id);
    stream.Text(name, k_MaxTemplateNameBytes);
    stream(position, rotation, owner, componentCount);
    if (!stream.Ok() || id == 0 || id >= k_ObjectIdLimit) {
        ++m_Stats.droppedMalformed;
        return;
    }
    if (m_Objects.count(id) > 0 || !Templates::Has(name)) {
        ++m_Stats.droppedUnknownObject;
        LogWarning("Spawn of object {} from template '{}' dropped: known already or no such template", id, name);
        return;
    }
    GameObject* root = Templates::Instantiate(name, position, rotation);
    NetEntity* object = root ? root->GetComponent<NetEntity>() : nullptr;
    // Components are addressed by their position in the list. A count that differs from the
    // server's means the templates differ, and later calls and variables could reach the wrong
    // component.
    if (!object || !Bind(*object, name) || object->m_NetComponents.size() != componentCount) {
        ++m_Stats.droppedUnknownObject;
        if (root) Scene::Destroy(*root);
        return;
    }
    std::vector<NetVarBase*> variables;
    for (NetComponent* component : object->NetComponents()) {
        uint8_t count = 0;
        stream.Value(count);
        // Failing the stream makes the check after the loops discard the object, so values read
        // out of step are never adopted.
        if (count != component->m_Variables.size()) stream.Fail();
        for (NetVarBase* variable : component->m_Variables) {
            variable->ReadIncoming(stream);
            variables.push_back(variable);
        }
    }
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        Scene::Destroy(*root);
        return;
    }
    // In place before the hooks, and without a notice: there is no earlier value to speak of.
    for (NetVarBase* variable : variables) variable->AdoptIncoming();
    object->m_Id = id;
    object->m_Owner = owner;
    object->m_SpawnOrder = ++m_SpawnCounter;
    // Registered before the hooks run, so that OnSpawned can already find the object by its id.
    m_Objects[id] = {Ref<NetEntity>(*object)};
    RunSpawnHooks(*object);
}

void NetSession::OnDespawnMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    stream(id);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetEntity* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    // The hooks run while the object can still be looked up. ReleaseObject then clears m_Spawned
    // before the destroy, so ObjectDestroyed returns at once and the hooks do not run twice.
    RunDespawnHooks(*object);
    ReleaseObject(*object);
    Scene::Destroy(object->Object());
}

void NetSession::OnOwnerMessage(std::span<const uint8_t> body) {
    ReadStream stream(body);
    uint32_t id = 0;
    ClientId owner = 0;
    stream(id, owner);
    if (!stream.Ok() || !stream.AtEnd()) {
        ++m_Stats.droppedMalformed;
        return;
    }
    NetEntity* object = Resolve(id);
    if (!object) {
        ++m_Stats.droppedUnknownObject;
        return;
    }
    // The server's word is taken as it is; ApplyOwner works out whether this client gained or lost
    // the object.
    ApplyOwner(*object, owner);
}

}  // namespace eng
