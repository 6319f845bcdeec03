// Starting a session in each role, and what the session tells of clients coming and going.

#include <fmt/format.h>

#include <algorithm>

#include "engine/system/Log.h"
#include "game/accounts/AccountService.h"
#include "game/accounts/ServerAccounts.h"
#include "game/player/LobbyRoom.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerModeration.h"
#include "game/session/GameNetwork.h"
#include "game/session/GameSession.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/ShardStatusServer.h"

namespace qm {

bool GameNetwork::StartServer() {
    eng::NetSession* session = Session();
    if (!session || IsRunning()) return false;
    m_Serving = true;
    const bool started = session->StartServer(k_AnyAddress, m_Port);
    if (started) {
        SetStatus(fmt::format("Shard {} listening on UDP {} (max {} players{})", m_ShardId, m_Port, m_MaxPlayers,
                              m_ServerPassword.empty() ? "" : ", password set"));
        if (m_StatusServer) m_StatusServer->Begin(m_Port, m_ShardId);
    } else {
        SetStatus(fmt::format("Shard {} failed to start (UDP {} in use?)", m_ShardId, m_Port));
    }
    eng::LogInfo("[Quillmarch] {}", m_Status);
    return started;
}

bool GameNetwork::StartClient(std::string_view address, uint16_t port) {
    eng::NetSession* session = Session();
    if (!session || IsRunning()) return false;
    const size_t first = address.find_first_not_of(" \t\r\n");
    m_JoinAddress = first == std::string_view::npos
                        ? std::string(k_DefaultJoinAddress)
                        : std::string(address.substr(first, address.find_last_not_of(" \t\r\n") - first + 1));
    const ResolvedAddress resolved = Resolve(m_JoinAddress, port == 0 ? m_Port : port);
    if (!resolved.Ok()) {
        SetStatus("Join failed: " + resolved.error);
        eng::LogWarning("[Quillmarch] {}", m_Status);
        return false;
    }
    m_Serving = false;
    const bool started = session->StartClient(resolved.ip, resolved.port);
    SetStatus(started ? fmt::format("Connecting to {}:{}...", m_JoinAddress, resolved.port) : "Client start failed");
    eng::LogInfo("[Quillmarch] {}", m_Status);
    return started;
}

bool GameNetwork::StartHost() {
    eng::NetSession* session = Session();
    if (!session || IsRunning()) return false;
    m_Serving = true;
    m_JoinAddress = k_DefaultJoinAddress;
    const bool started = session->StartHost(k_AnyAddress, m_Port);
    SetStatus(started ? fmt::format("Test host on UDP {}", m_Port) : "Host failed (port in use?)");
    // A host's room is joined like any other, through the matchmaker, which finds it only by its
    // status answers.
    if (started && m_StatusServer) m_StatusServer->Begin(m_Port, m_ShardId);
    eng::LogInfo("[Quillmarch] {}", m_Status);
    return started;
}

std::string GameNetwork::PlayersStatus(int count) const {
    return fmt::format("Shard {} on UDP {}: {}/{} players", m_ShardId, m_Port, count, m_MaxPlayers);
}

void GameNetwork::OnClientConnected(eng::ClientId client) {
    const eng::NetSession* session = Session();
    if (m_Serving) {
        ServerModeration::Instance().Note("mod", "join", client, fmt::format("joined room {}", m_ShardId));
        if (GameSession* rules = GameSession::Instance()) rules->SpawnHuman(client);
        const int count = session->ConnectedCount();
        SetStatus(PlayersStatus(count));
        eng::LogInfo("[Quillmarch] Client {} joined shard {} ({}/{})", client, m_ShardId, count, m_MaxPlayers);
        return;
    }
    if (client == session->LocalClientId()) SetStatus("Connected to " + m_JoinAddress);
}

void GameNetwork::OnClientDisconnected(eng::ClientId client) {
    const eng::NetSession* session = Session();
    if (!m_Serving) {
        const std::string& reason = session->DisconnectReason();
        SetStatus(reason.empty() ? "Disconnected" : "Disconnected: " + reason);
        if (!reason.empty()) m_JoinError = reason;
        return;
    }
    // Only a desk that exists hears of a leaving client; a leave never makes one.
    if (ServerModeration* moderation = ServerModeration::Existing()) {
        moderation->Note("mod", "leave", client, fmt::format("left room {}", m_ShardId));
    }
    ServerAccounts::Remove(client);
    if (ServerModeration* moderation = ServerModeration::Existing()) moderation->Forget(client);
    // The leaving client is still counted while this is told.
    SetStatus(PlayersStatus(std::max(0, session->ConnectedCount() - 1)));
    eng::LogInfo("[Quillmarch] Client {} left shard {}", client, m_ShardId);
}

void GameNetwork::OnServerStopped(bool /*wasHost*/) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->ResetAll();
    if (m_StatusServer) m_StatusServer->End();
    ServerAccounts::Clear();
}

void GameNetwork::OnClientStopped(bool /*wasHost*/) {
    if (m_Status.rfind("Disconnected", 0) != 0) SetStatus("Offline");
    if (m_Matchmaker) m_Matchmaker->ClientStopped();
    // Back in the lobby: controls on, no blackout left over from the room, the rig on the start.
    if (LobbyRoom* lobby = LobbyRoom::Instance()) lobby->ReturnPlayer();
    // Told in the log as well: a headless client has no screen to show it on.
    eng::LogInfo("[Quillmarch] Back in the lobby ({})", m_Status);
    AccountService* accounts = AccountService::Instance();
    if (accounts && accounts->SignedIn()) accounts->Refresh();
}

}  // namespace qm
