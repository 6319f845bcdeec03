#pragma once
// One network session of this process: a dedicated server, a host (server and client 0 together) or
// a client. The server numbers the clients, spawns objects from registered templates and alone
// moves their ownership; every peer keeps the spawned objects, their variables and their calls in
// step through it. A sender is always known from its connection, never from what it sends.
//
// Driven from the frame loop (ReplicationSystem) or by hand in tests: Update receives and carries
// out what arrived (queued calls to this peer first), Flush sends the frame's messages, each peer's
// together in as few datagrams as fit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetStats.h"
#include "engine/replication/NetTypes.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {

class EnetLink;
class NetEntity;
class NetComponent;
class NetCallBase;
struct LinkEvent;
struct PeerRecord;

// What a connecting client asks with; the payload is its first reliable message, cut to nothing
// when it is longer than k_MaxPayloadBytes.
struct ConnectionRequest {
    ClientId clientId = 0;
    std::span<const uint8_t> payload;
};

// The decision, made at once. A refusal's reason reaches the client before its link closes.
struct ConnectionResponse {
    bool approved = false;
    std::string reason;
};

using ApprovalCheck = std::function<void(const ConnectionRequest&, ConnectionResponse&)>;

struct NetSettings {
    int tickRate = 60;                 // network ticks per second; the caller sets the game's
    int maxConnections = 64;           // links at once, those awaiting approval included
    uint32_t linkTimeoutMs = 10000;    // ms; a peer silent this long is dropped
    double approvalTimeout = 3.0;      // s a new link may take to send its payload
    uint32_t connectAttemptMs = 1000;  // ms a client waits for each connection attempt
    int connectAttempts = 8;           // attempts before a client gives up
    double shutdownLinger = 1.0;       // s at most that goodbyes are given to leave
};

class NetSession {
public:
    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // The session the game works with: the first one made, unless another was made current.
    static NetSession* Current();
    void MakeCurrent();
    // Every session alive, in the order they were made (the frame loop drives them all).
    static const std::vector<NetSession*>& All();

    NetSettings& Settings() { return m_Settings; }
    const NetSettings& Settings() const { return m_Settings; }
    void SetApprovalCheck(ApprovalCheck check) { m_Approval = std::move(check); }
    // What this peer sends when it connects (the host's own client is judged on it too).
    void SetConnectionPayload(std::vector<uint8_t> payload) { m_Payload = std::move(payload); }

    // Port 0 takes any free port; Port() then tells which. False (logged) when the port is taken or
    // the session is not offline.
    bool StartServer(std::string_view listenAddress, uint16_t port);
    bool StartHost(std::string_view listenAddress, uint16_t port);
    bool StartClient(std::string_view serverAddress, uint16_t port);
    // Says goodbye to every peer; the session is offline again once they have gone or the linger
    // time has passed. Nothing happens when it is offline already.
    void Shutdown();

    NetState State() const { return m_State; }
    // Started as anything and not yet offline again.
    bool IsRunning() const { return m_State != NetState::Offline; }
    // Serving, or a client that has started; false while shutting down.
    bool IsListening() const;
    bool IsServer() const { return m_IsServer && IsListening(); }
    bool IsClient() const { return m_IsClient && IsListening(); }
    bool IsHost() const { return m_IsServer && m_IsClient && IsListening(); }
    bool IsConnectedClient() const;
    ClientId LocalClientId() const { return m_LocalId; }
    uint16_t Port() const { return m_Port; }
    // The approved clients in the order they were approved (the host's own client first).
    std::vector<ClientId> ConnectedClients() const;
    int ConnectedCount() const;
    bool IsConnected(ClientId client) const;
    // The reason the server gave the last time it refused or dropped this client; empty otherwise.
    const std::string& DisconnectReason() const { return m_DisconnectReason; }
    // Server: ends a client's link after sending it the reason. Asked from inside a handler, it
    // completes when the handler has returned.
    void DisconnectClient(ClientId client, std::string reason = {});

    // Seconds on the server's clock: its own, or this client's estimate of it.
    double ServerTime() const;
    // The network tick the server's clock is in, at the tick rate.
    int64_t Tick() const;
    // Round trip to the server (on a client) or to a client (on the server), seconds; 0 unknown.
    double RoundTripTime(ClientId client = k_ServerClientId) const;

    // Server: a copy of a registered template, not yet spawned, so that its variables can be set
    // first. nullptr (logged) for an unknown template or one without a NetEntity on its root.
    NetEntity* Instantiate(std::string_view templateName, Vec3 position, const Quat& rotation);
    // Server: spawns it on every peer with the owner; its spawn hooks run here first, and whatever
    // they write arrives with the spawn.
    bool Spawn(NetEntity& object, ClientId owner = k_ServerClientId);
    NetEntity* Spawn(std::string_view templateName, Vec3 position, const Quat& rotation,
                     ClientId owner = k_ServerClientId);
    // Server: takes the object off every peer; with `destroy` it is destroyed here too.
    bool Despawn(NetEntity& object, bool destroy = true);
    bool ChangeOwnership(NetEntity& object, ClientId owner);
    bool RemoveOwnership(NetEntity& object) { return ChangeOwnership(object, k_ServerClientId); }
    NetEntity* FindObject(NetObjectId id) const;
    // The spawned objects in spawn order.
    std::vector<NetEntity*> SpawnedObjects() const;

    // On the server for every approved client (the host's own first); on a client for itself once
    // approved. The disconnect comes exactly once per connect, while the client is still counted.
    Event<ClientId>& ClientConnected() { return m_ClientConnected; }
    Event<ClientId>& ClientDisconnected() { return m_ClientDisconnected; }
    // When a server (true for a host) or a client (true for a host) has gone back offline.
    Event<bool>& ServerStopped() { return m_ServerStopped; }
    Event<bool>& ClientStopped() { return m_ClientStopped; }

    void Update();
    void Flush();

    const NetStats& Stats() const { return m_Stats; }

private:
    friend class NetEntity;
    friend class NetComponent;
    friend class NetVarBase;
    friend class NetCallBase;

    struct QueuedCall {
        NetObjectId object = 0;
        uint8_t component = 0;
        uint8_t call = 0;
        ClientId sender = 0;
        std::vector<uint8_t> arguments;
    };
    struct ObjectEntry {
        Ref<NetEntity> object;
    };

    // Lifecycle (NetSession.cpp).
    bool StartLink(std::string_view address, uint16_t port, bool serve);
    void FinishShutdown();
    void ResetSession();

    // Links and approval (NetSessionLinks.cpp).
    void HandleLinkEvent(const LinkEvent& event);
    void OnPeerConnected(uint32_t peer);
    void OnPeerGone(uint32_t peer);
    void OnPeerPacket(uint32_t peer, uint8_t channel, std::span<const uint8_t> data);
    void Approve(PeerRecord& record, std::span<const uint8_t> payload);
    void AdmitClient(ClientId client, uint32_t peer);
    void DropClient(ClientId client, bool notifyLink);
    void CompleteKicks();
    void CheckPendingLinks();
    // `polledAt`: when this update looked for the server's answer.
    void CheckConnectAttempt(double polledAt);
    // The pending attempt's request leaves with the next poll or flush; its wait starts then.
    void NoteAttemptLeaving(double now);
    void ClientLinkEnded();

    // Objects (NetSessionObjects.cpp).
    bool Bind(NetEntity& object, const std::string& templateName);
    void RunSpawnHooks(NetEntity& object);
    void RunDespawnHooks(NetEntity& object);
    std::vector<uint8_t> SpawnMessage(NetEntity& object) const;
    void SendSpawnedTo(ClientId client);
    void ObjectDestroyed(NetEntity& object);
    void ApplyOwner(NetEntity& object, ClientId owner);
    void DespawnAllLocal();
    void ReleaseObject(NetEntity& object);

    // Calls (NetSessionCalls.cpp).
    void RouteCall(const NetCallBase& call, std::vector<uint8_t> arguments, std::span<const ClientId> clients);
    void QueueSelf(const NetCallBase& call, std::vector<uint8_t> arguments);
    void RunQueuedCalls();
    void RunCall(ClientId sender, std::span<const uint8_t> body, bool fromClient);

    // Variables (NetSessionVariables.cpp).
    bool ApplyVariables(ClientId sender, std::span<const uint8_t> body, bool fromClient);
    void SendDirtyVariables();

    // The clock (NetSessionClock.cpp).
    void SendPing();
    void OnClockMessage(ClientId sender, std::span<const uint8_t> body, bool fromClient);

    // Arrivals and outboxes (NetSessionMessages.cpp).
    void DispatchFromServer(std::span<const uint8_t> data);
    void DispatchFromClient(ClientId client, std::span<const uint8_t> data);
    void OnWelcome(std::span<const uint8_t> body);
    void OnSpawnMessage(std::span<const uint8_t> body);
    void OnDespawnMessage(std::span<const uint8_t> body);
    void OnOwnerMessage(std::span<const uint8_t> body);
    // False when the message was too large to queue. A call's record is its arguments: the bytes
    // in front of them only say where the call goes.
    bool Post(ClientId client, Delivery delivery, uint8_t kind, std::span<const uint8_t> body);
    bool PostToServer(Delivery delivery, uint8_t kind, std::span<const uint8_t> body);
    void SendOutboxes(PeerRecord& record);
    PeerRecord* RecordOf(ClientId client);

    NetEntity* Resolve(NetObjectId id);
    NetComponent* ResolveComponent(NetEntity& object, uint8_t index);

    NetSettings m_Settings;
    ApprovalCheck m_Approval;
    std::vector<uint8_t> m_Payload;
    std::unique_ptr<EnetLink> m_Link;
    NetState m_State = NetState::Offline;
    bool m_IsServer = false;
    bool m_IsClient = false;
    ClientId m_LocalId = k_ServerClientId;
    uint16_t m_Port = 0;
    std::string m_DisconnectReason;
    bool m_LocalShutdown = false;  // this peer asked to stop: no disconnect notice for itself

    // Server side.
    std::map<uint32_t, std::unique_ptr<PeerRecord>> m_Peers;  // by link peer
    std::vector<ClientId> m_Clients;                          // approved, in approval order
    std::map<ClientId, uint32_t> m_ClientPeers;
    ClientId m_NextClientId = 1;
    NetObjectId m_NextObjectId = k_FirstObjectId;
    std::vector<std::pair<ClientId, std::string>> m_PendingKicks;
    int m_DispatchDepth = 0;
    double m_StartedAt = 0;  // s on the real clock

    // Client side.
    std::unique_ptr<PeerRecord> m_Server;  // the link to the server
    bool m_ServerLinked = false;
    bool m_LinkEnded = false;
    int m_Attempt = 0;
    // An attempt's wait starts when its request goes out, not when it is made: the request leaves at
    // the end of the frame, and a frame slower than the wait would otherwise end every attempt
    // before the server could answer it.
    double m_AttemptStarted = 0;  // s on the real clock
    bool m_AttemptSent = false;
    double m_ClockOffset = 0;  // s; server time minus the real clock here
    bool m_ClockKnown = false;
    double m_RoundTrip = -1;  // s, measured by clock pings; below 0 unknown
    double m_NextPing = 0;    // s on the real clock
    double m_ShutdownDeadline = 0;

    std::map<NetObjectId, ObjectEntry> m_Objects;
    uint64_t m_SpawnCounter = 0;
    std::vector<QueuedCall> m_SelfCalls;
    ClientId m_CallSender = k_ServerClientId;

    Event<ClientId> m_ClientConnected;
    Event<ClientId> m_ClientDisconnected;
    Event<bool> m_ServerStopped;
    Event<bool> m_ClientStopped;
    NetStats m_Stats;
    // Some variable has changed since the last send; until then a frame walks no object for changes.
    bool m_VariablesDirty = false;
};

}  // namespace eng
