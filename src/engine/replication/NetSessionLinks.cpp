// Links coming and going: approval, admission, kicks, time-outs and the client's connection attempts.

#include <algorithm>

#include "engine/replication/EnetLink.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetPeer.h"
#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"
#include "engine/system/Stream.h"
#include "engine/system/Time.h"

namespace eng {

void NetSession::HandleLinkEvent(const LinkEvent& event) {
    switch (event.kind) {
        case LinkEvent::Kind::Connected:
            OnPeerConnected(event.peer);
            break;
        case LinkEvent::Kind::Disconnected:
            OnPeerGone(event.peer);
            break;
        case LinkEvent::Kind::Packet:
            OnPeerPacket(event.peer, event.channel, event.data);
            break;
    }
}

void NetSession::OnPeerConnected(uint32_t peer) {
    if (!m_IsServer) {
        if (!m_Server || peer != m_Server->link || m_State != NetState::Connecting) return;
        m_ServerLinked = true;
        m_Link->SetTimeout(peer, m_Settings.linkTimeoutMs);
        // ENet's own connect data is too small for the payload, so it is the first reliable message.
        std::vector<uint8_t> payload = m_Payload;
        if (!m_Server->reliable.Add(MessageKind::Hello, payload)) {
            LogError("The connection payload of {} bytes is too large to send", payload.size());
            ++m_Stats.droppedOversize;
        }
        return;
    }
    if (m_State != NetState::Listening) {
        m_Link->DisconnectNow(peer);
        return;
    }
    auto record = std::make_unique<PeerRecord>();
    record->link = peer;
    record->linkedAt = Time::RealNow();
    m_Link->SetTimeout(peer, m_Settings.linkTimeoutMs);
    m_Peers[peer] = std::move(record);
}

void NetSession::OnPeerGone(uint32_t peer) {
    if (!m_IsServer) {
        if (!m_Server || peer != m_Server->link) return;
        if (m_State == NetState::Connecting && !m_ServerLinked && m_Attempt < m_Settings.connectAttempts) {
            m_Server->link = m_Link->Reconnect();
            ++m_Attempt;
            m_AttemptSent = false;
            return;
        }
        ClientLinkEnded();
        return;
    }
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end()) return;
    const bool approved = it->second->approved;
    const ClientId client = it->second->client;
    m_Peers.erase(it);
    if (approved) DropClient(client, false);
}

void NetSession::OnPeerPacket(uint32_t peer, uint8_t channel, std::span<const uint8_t> data) {
    if (!m_IsServer) {
        if (m_Server && peer == m_Server->link && m_State != NetState::ShuttingDown) DispatchFromServer(data);
        return;
    }
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end() || it->second->closing) return;
    PeerRecord& record = *it->second;
    if (record.approved) {
        DispatchFromClient(record.client, data);
        return;
    }
    // Before approval only the payload is read: the first reliable message, and nothing after it.
    const SplitPacket split = SplitMessages(data);
    if (channel != k_ReliableChannel || split.messages.empty() || split.messages.front().kind != MessageKind::Hello) {
        ++m_Stats.droppedBeforeApproval;
        ++m_Stats.refusedConnections;
        record.closing = true;
        m_Link->DisconnectNow(peer);
        m_Peers.erase(it);
        return;
    }
    m_Stats.droppedBeforeApproval += split.messages.size() - 1;
    Approve(record, split.messages.front().body);
}

void NetSession::Approve(PeerRecord& record, std::span<const uint8_t> payload) {
    ConnectionRequest request{m_NextClientId++, payload};
    if (payload.size() > k_MaxPayloadBytes) request.payload = {};
    ConnectionResponse response;
    response.approved = !m_Approval;
    if (m_Approval) m_Approval(request, response);
    if (response.approved) {
        AdmitClient(request.clientId, record.link);
        return;
    }
    ++m_Stats.refusedConnections;
    WriteStream body;
    body.Text(response.reason, k_MaxTextBytes);
    record.reliable.Add(MessageKind::Goodbye, body.Data());
    record.closing = true;
    SendOutboxes(record);
    // The reason is queued ahead of the close, and this kind of close waits for it to be delivered.
    m_Link->DisconnectLater(record.link);
}

void NetSession::AdmitClient(ClientId client, uint32_t peer) {
    PeerRecord& record = *m_Peers.at(peer);
    record.approved = true;
    record.client = client;
    m_Clients.push_back(client);
    m_ClientPeers[client] = peer;
    WriteStream welcome;
    double now = ServerTime();
    welcome(client, now);
    Post(client, Delivery::Reliable, static_cast<uint8_t>(MessageKind::Welcome), welcome.Data());
    SendSpawnedTo(client);
    m_ClientConnected.Raise(client);
}

void NetSession::DropClient(ClientId client, bool notifyLink) {
    if (!IsConnected(client)) return;
    // Still counted while its own notice runs.
    m_ClientDisconnected.Raise(client);
    std::erase(m_Clients, client);
    auto link = m_ClientPeers.find(client);
    if (link != m_ClientPeers.end()) {
        if (notifyLink) {
            auto record = m_Peers.find(link->second);
            if (record != m_Peers.end()) {
                SendOutboxes(*record->second);
                m_Link->DisconnectLater(link->second);
            }
        }
        m_ClientPeers.erase(link);
    }
    // Its objects go with it, unless kept: those return to the server.
    for (NetEntity* object : SpawnedObjects()) {
        if (object->OwnerId() != client) continue;
        if (object->DestroyWithOwner()) {
            Despawn(*object, true);
        } else {
            ChangeOwnership(*object, k_ServerClientId);
        }
    }
}

void NetSession::DisconnectClient(ClientId client, std::string reason) {
    if (!IsServer()) {
        LogWarning("Only the server disconnects clients");
        return;
    }
    if (client == k_ServerClientId) {
        LogWarning("The host's own client leaves by shutting the host down");
        return;
    }
    PeerRecord* record = RecordOf(client);
    if (!record || record->closing) return;
    // Nothing more is read from it; what it sent after this moment does not count.
    record->closing = true;
    WriteStream body;
    body.Text(reason, k_MaxTextBytes);
    record->reliable.Add(MessageKind::Goodbye, body.Data());
    m_PendingKicks.emplace_back(client, std::move(reason));
    if (m_DispatchDepth == 0) CompleteKicks();
}

void NetSession::CompleteKicks() {
    while (!m_PendingKicks.empty()) {
        const ClientId client = m_PendingKicks.front().first;
        m_PendingKicks.erase(m_PendingKicks.begin());
        DropClient(client, true);
    }
}

void NetSession::CheckPendingLinks() {
    const double now = Time::RealNow();
    for (auto it = m_Peers.begin(); it != m_Peers.end();) {
        PeerRecord& record = *it->second;
        if (!record.approved && !record.closing && now - record.linkedAt > m_Settings.approvalTimeout) {
            // A link that never says who it is holds no place for long.
            ++m_Stats.refusedConnections;
            m_Link->DisconnectNow(record.link);
            it = m_Peers.erase(it);
        } else {
            ++it;
        }
    }
}

void NetSession::CheckConnectAttempt(double polledAt) {
    if (m_ServerLinked || !m_Server) return;
    // Only a look for the answer made after the whole wait has passed ends the attempt: however long
    // the frames are, the server has had the full wait to answer before it is given up on.
    if (polledAt - m_AttemptStarted < m_Settings.connectAttemptMs / 1000.0) return;
    if (m_Attempt < m_Settings.connectAttempts) {
        m_Server->link = m_Link->Reconnect();
        ++m_Attempt;
        m_AttemptSent = false;
        return;
    }
    LogWarning("No answer from the server after {} attempts", m_Attempt);
    ClientLinkEnded();
}

void NetSession::NoteAttemptLeaving(double now) {
    if (m_State != NetState::Connecting || m_AttemptSent) return;
    m_AttemptStarted = now;
    m_AttemptSent = true;
}

void NetSession::ClientLinkEnded() {
    if (m_LinkEnded) return;
    m_LinkEnded = true;
    DespawnAllLocal();
    if (!m_LocalShutdown) m_ClientDisconnected.Raise(m_LocalId);
    m_State = NetState::ShuttingDown;
    m_ShutdownDeadline = Time::RealNow();
    if (m_DispatchDepth == 0) FinishShutdown();
}

}  // namespace eng
