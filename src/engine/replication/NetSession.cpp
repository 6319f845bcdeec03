/*
 * Runs a session from start through per-frame receiving and sending to shutdown. The three start
 * methods set the role flags and share StartLink, which wipes the previous run's link state and
 * opens the link. Update then receives, while messages queued in a peer's outboxes wait for Flush
 * or Shutdown to send them. Shutdown normally leaves the session in ShuttingDown, so Update must
 * keep running until FinishShutdown takes it offline. Sessions also enter themselves in a
 * process-wide list, from which Current picks one.
 */
#include "engine/replication/NetSession.h"

#include <algorithm>
#include <cmath>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetPeer.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng {

namespace {

// Built on first use, inside the first session's constructor, so even a session with static
// storage finds the list ready and is destroyed before it.
std::vector<NetSession*>& Registry() {
    static std::vector<NetSession*> s_Sessions;
    return s_Sessions;
}

NetSession*& Chosen() {
    static NetSession* s_Current = nullptr;
    return s_Current;
}

}  // namespace

NetSession::NetSession() { Registry().push_back(this); }

NetSession::~NetSession() {
    // Objects that outlive the session must not point at it.
    for (auto& [id, entry] : m_Objects) {
        if (NetEntity* object = entry.object.Get()) {
            object->m_Session = nullptr;
            object->m_Spawned = false;
        }
    }
    m_Objects.clear();
    std::erase(Registry(), this);
    // Current then falls back to the oldest session left instead of returning a dangling pointer.
    if (Chosen() == this) Chosen() = nullptr;
}

NetSession* NetSession::Current() {
    if (Chosen()) return Chosen();
    return Registry().empty() ? nullptr : Registry().front();
}

void NetSession::MakeCurrent() { Chosen() = this; }

// This is the live list: making or destroying a session while walking it invalidates the
// iterators.
const std::vector<NetSession*>& NetSession::All() { return Registry(); }

bool NetSession::IsListening() const {
    return m_State == NetState::Listening || m_State == NetState::Connecting || m_State == NetState::Connected;
}

// A host stays in Listening and never reaches Connected, so its own client counts as connected
// there. A plain client still in Connecting is listening but not connected.
bool NetSession::IsConnectedClient() const {
    return m_IsClient && (m_State == NetState::Connected || (m_IsServer && m_State == NetState::Listening));
}

std::vector<ClientId> NetSession::ConnectedClients() const { return m_Clients; }

int NetSession::ConnectedCount() const { return static_cast<int>(m_Clients.size()); }

bool NetSession::IsConnected(ClientId client) const {
    return std::find(m_Clients.begin(), m_Clients.end(), client) != m_Clients.end();
}

double NetSession::ServerTime() const {
    if (m_IsServer) return IsRunning() ? Time::RealNow() - m_StartedAt : 0.0;
    return m_ClockKnown ? Time::RealNow() + m_ClockOffset : 0.0;
}

int64_t NetSession::Tick() const {
    const int rate = std::max(1, m_Settings.tickRate);
    // Floor keeps ticks even below zero, where a client's estimate may fall: at 60 ticks, 1.51 s
    // gives 90 and -0.01 s gives -1, where a plain cast would give 0.
    return static_cast<int64_t>(std::floor(ServerTime() * rate));
}

double NetSession::RoundTripTime(ClientId client) const {
    if (!m_Link) return 0;
    if (!m_IsServer) {
        // The ping measurement wins once there is one; until then the link's own figure stands in.
        if (m_RoundTrip >= 0) return m_RoundTrip;
        return m_Server ? m_Link->RoundTrip(m_Server->link) : 0.0;
    }
    auto it = m_ClientPeers.find(client);
    return it == m_ClientPeers.end() ? 0.0 : m_Link->RoundTrip(it->second);
}

bool NetSession::StartServer(std::string_view listenAddress, uint16_t port) {
    if (IsRunning()) {
        LogWarning("A network session is already running");
        return false;
    }
    m_IsServer = true;
    m_IsClient = false;
    return StartLink(listenAddress, port, true);
}

bool NetSession::StartHost(std::string_view listenAddress, uint16_t port) {
    if (IsRunning()) {
        LogWarning("A network session is already running");
        return false;
    }
    m_IsServer = true;
    m_IsClient = true;
    if (!StartLink(listenAddress, port, true)) return false;
    // The host's own client is judged like any other, on its own payload.
    ConnectionRequest request{k_ServerClientId, m_Payload};
    if (request.payload.size() > k_MaxPayloadBytes) request.payload = {};
    ConnectionResponse response;
    // Without a check everyone is admitted; with one, the answer stays a refusal unless the check
    // sets approved.
    response.approved = !m_Approval;
    if (m_Approval) m_Approval(request, response);
    if (!response.approved) {
        LogWarning("The host's own client was refused: {}", response.reason);
        m_Link.reset();
        ResetSession();
        m_State = NetState::Offline;
        // Set after ResetSession and read through DisconnectReason; this path ends the start
        // without raising the stopped events.
        m_DisconnectReason = response.reason;
        return false;
    }
    m_Clients.push_back(k_ServerClientId);
    m_ClientConnected.Raise(k_ServerClientId);
    return true;
}

bool NetSession::StartClient(std::string_view serverAddress, uint16_t port) {
    if (IsRunning()) {
        LogWarning("A network session is already running");
        return false;
    }
    m_IsServer = false;
    m_IsClient = true;
    return StartLink(serverAddress, port, false);
}

bool NetSession::StartLink(std::string_view address, uint16_t port, bool serve) {
    ResetSession();
    m_DisconnectReason.clear();
    std::string error;
    if (serve) {
        m_Link = EnetLink::Listen(address, port, m_Settings.maxConnections, error);
    } else {
        m_Link = EnetLink::Connect(address, port, error);
    }
    if (!m_Link) {
        LogWarning("Network start failed: {}", error);
        m_IsServer = m_IsClient = false;
        return false;
    }
    // Asked of the link, since a requested port of 0 lets it take a free one.
    m_Port = m_Link->Port();
    m_StartedAt = Time::RealNow();
    if (serve) {
        m_LocalId = k_ServerClientId;
        m_State = NetState::Listening;
    } else {
        m_Server = std::make_unique<PeerRecord>();
        m_Server->link = m_Link->ServerPeer();
        m_Server->linkedAt = m_StartedAt;
        m_Attempt = 1;
        m_AttemptStarted = m_StartedAt;
        m_AttemptSent = false;
        m_State = NetState::Connecting;
    }
    return true;
}

void NetSession::Shutdown() {
    if (m_State == NetState::Offline || m_State == NetState::ShuttingDown) return;
    m_LocalShutdown = true;
    if (m_IsServer) {
        // Every client still counted hears of its end once, as a leaver would.
        const std::vector<ClientId> clients = m_Clients;
        for (ClientId client : clients) {
            if (!IsConnected(client)) continue;
            // Raised before the erase, so handlers still find the client counted.
            m_ClientDisconnected.Raise(client);
            std::erase(m_Clients, client);
        }
        m_ClientPeers.clear();
        DespawnAllLocal();
        for (auto& [link, record] : m_Peers) {
            record->closing = true;
            // Sent here because Flush no longer empties outboxes once the state is ShuttingDown;
            // the disconnect is asked for after the last messages are handed over.
            SendOutboxes(*record);
            m_Link->DisconnectLater(link);
        }
    } else {
        DespawnAllLocal();
        if (m_Server && m_ServerLinked) {
            SendOutboxes(*m_Server);
            m_Link->DisconnectLater(m_Server->link);
        } else if (m_Server) {
            m_Link->DisconnectNow(m_Server->link);
        }
    }
    m_Link->Flush();
    m_State = NetState::ShuttingDown;
    m_ShutdownDeadline = Time::RealNow() + m_Settings.shutdownLinger;
    // Inside Update the link is still in use, so finishing here would destroy it under the running
    // loop; Update finishes the job at its end.
    if (m_DispatchDepth == 0 && m_Link->PeerCount() == 0) FinishShutdown();
}

void NetSession::FinishShutdown() {
    // Kept now because the role flags are cleared before the events that need them. The events
    // come last, so their handlers find the session offline.
    const bool wasServer = m_IsServer;
    const bool wasClient = m_IsClient;
    const bool wasHost = wasServer && wasClient;
    DespawnAllLocal();
    // Acknowledgements still queued (of a peer's own goodbye) leave before the socket closes, so
    // that peer is not left waiting for them.
    if (m_Link) m_Link->Flush();
    m_Link.reset();
    ResetSession();
    m_State = NetState::Offline;
    m_IsServer = m_IsClient = false;
    m_LocalShutdown = false;
    if (wasServer) m_ServerStopped.Raise(wasHost);
    if (wasClient) m_ClientStopped.Raise(wasHost);
}

// Clears what belongs to one run. Settings, payload, approval check, spawned objects and the next
// client and object ids are left alone, and so is the disconnect reason.
void NetSession::ResetSession() {
    m_Peers.clear();
    m_Clients.clear();
    m_ClientPeers.clear();
    m_PendingKicks.clear();
    m_SelfCalls.clear();
    m_Server.reset();
    m_ServerLinked = false;
    m_LinkEnded = false;
    m_Attempt = 0;
    m_AttemptSent = false;
    m_ClockKnown = false;
    m_ClockOffset = 0;
    m_RoundTrip = -1;
    m_NextPing = 0;
    m_LocalId = k_ServerClientId;
    m_Port = 0;
}

void NetSession::Update() {
    if (!m_Link) return;
    // While the depth is above zero, Shutdown called from a handler leaves the link in place. The
    // count drops before CompleteKicks, so kicks asked for in handlers are completed outside the
    // dispatch.
    ++m_DispatchDepth;
    RunQueuedCalls();
    // Taken before polling, so time spent in handlers below does not count against the connection
    // attempt.
    const double polledAt = Time::RealNow();
    NoteAttemptLeaving(polledAt);
    for (const LinkEvent& event : m_Link->Poll()) HandleLinkEvent(event);
    --m_DispatchDepth;
    CompleteKicks();
    if (m_State == NetState::Listening) CheckPendingLinks();
    if (m_State == NetState::Connecting) CheckConnectAttempt(polledAt);
    if (m_State == NetState::ShuttingDown &&
        (m_Link->PeerCount() == 0 || m_LinkEnded || Time::RealNow() >= m_ShutdownDeadline)) {
        FinishShutdown();
    }
}

void NetSession::SendOutboxes(PeerRecord& record) {
    // Unreliable first: a frame's streams then ride ahead of its reliable changes in the same datagram.
    for (const std::vector<uint8_t>& packet : record.unreliable.Take()) {
        // A single message over the datagram limit travels alone in its packet, and the last
        // argument tells the link so. Take has already emptied the outbox, so a failed send is
        // neither counted nor kept for another try.
        if (m_Link->Send(record.link, k_UnreliableChannel, packet, packet.size() > k_UnreliableDatagramBytes)) {
            ++m_Stats.packetsSent;
        }
    }
    for (const std::vector<uint8_t>& packet : record.reliable.Take()) {
        if (m_Link->Send(record.link, k_ReliableChannel, packet)) ++m_Stats.packetsSent;
    }
}

void NetSession::Flush() {
    if (!m_Link || m_State == NetState::ShuttingDown) {
        if (m_Link) m_Link->Flush();
        return;
    }
    NoteAttemptLeaving(Time::RealNow());
    // Must come before the outboxes are sent, or this frame's variable changes would miss them.
    SendDirtyVariables();
    if (m_IsServer) {
        for (auto& [link, record] : m_Peers) SendOutboxes(*record);
    } else if (m_Server && m_ServerLinked) {
        if (m_State == NetState::Connected) SendPing();
        SendOutboxes(*m_Server);
    }
    m_Link->Flush();
    // The link keeps running totals, so these are copied over, not added up.
    m_Stats.wireBytesSent = m_Link->BytesSent();
    m_Stats.wireBytesReceived = m_Link->BytesReceived();
}

// Goes from client id to link, then from link to record. StartHost lists the host's own client
// without a link, so that client yields nullptr here.
PeerRecord* NetSession::RecordOf(ClientId client) {
    auto it = m_ClientPeers.find(client);
    if (it == m_ClientPeers.end()) return nullptr;
    auto record = m_Peers.find(it->second);
    return record == m_Peers.end() ? nullptr : record->second.get();
}

}  // namespace eng
