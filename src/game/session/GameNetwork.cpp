/*
 * Turns command line, configuration and stored settings into a configured network session and, for
 * clients, into a join. Creation finds the parts, reads the options and sets up the session; start
 * then picks the role, and a matchmaker join waits in the frame update until accounts allow it.
 * The payload held by the session depends on both password and ticket, so a change to either
 * rebuilds it. Joining a room gets a ticket first when an account service is active, and only then
 * hands over to the matchmaker.
 */
#include "game/session/GameNetwork.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/AccountService.h"
#include "game/config/GameConfig.h"
#include "game/core/CommandLine.h"
#include "game/session/ConnectionPayload.h"
#include "game/session/DedicatedServer.h"
#include "game/session/NetSessionOwner.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/ShardStatus.h"
#include "game/session/ShardStatusServer.h"
#include "game/session/SmokeTest.h"

namespace qm {
namespace {

// A scene forgotten without its callbacks (as tests do) must not leave the singleton behind.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { GameNetwork::ForgetInstance(); });
    return true;
}();

// A dedicated server that cannot serve must say so to whatever started it, not run on idle.
constexpr int k_ExitCannotServe = 1;

// A disabled account service counts as none, so JoinRoom then goes ahead without a ticket.
AccountService* ActiveAccounts() {
    AccountService* accounts = AccountService::Instance();
    return accounts && accounts->IsActiveAndEnabled() ? accounts : nullptr;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

void GameNetwork::SetParts(NetSessionOwner* manager, ShardMatchmaker* matchmaker, ShardStatusServer* statusServer) {
    m_Manager = manager;
    m_Matchmaker = matchmaker;
    m_StatusServer = statusServer;
}

eng::NetSession* GameNetwork::Session() const {
    NetSessionOwner* owner = m_Manager.Get();
    return owner ? &owner->Session() : nullptr;
}

bool GameNetwork::IsRunning() const {
    const eng::NetSession* session = Session();
    return session && session->IsListening();
}

void GameNetwork::OnCreate() {
    s_Instance = this;
    // Parts given through SetParts win over the lookup. This must come before ConfigureSession,
    // which reaches the session through m_Manager.
    if (!m_Manager) m_Manager = GetComponent<NetSessionOwner>();
    if (!m_Matchmaker) m_Matchmaker = GetComponent<ShardMatchmaker>();
    if (!m_StatusServer) m_StatusServer = GetComponent<ShardStatusServer>();
    ReadOptions();
    ConfigureSession();
}

void GameNetwork::OnDestroy() {
    // The handlers capture this, so their subscriptions must not outlive the object.
    m_Subscriptions.clear();
    // A newer instance may already have taken the slot; only the current holder empties it.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

void GameNetwork::ReadOptions() {
    const NetConfig& net = GameConfig::Instance().net;
    m_Port = ShardStatus::ParsePort(CommandLine::Get("-port", "")).value_or(net.port);
    const std::optional<int32_t> maxPlayers = ShardStatus::ParseInt32(CommandLine::Get("-maxplayers", ""));
    // Zero, a negative number or unreadable text falls back to the configured limit, since a limit
    // of 0 would make Approve refuse everyone as "Arena full".
    m_MaxPlayers = maxPlayers && *maxPlayers > 0 ? *maxPlayers : net.maxPlayers;
    // Rooms on consecutive ports from the configured one are numbered from 1.
    const std::optional<int32_t> shard = ShardStatus::ParseInt32(CommandLine::Get("-shard", ""));
    // With a configured port of 7000, a room on 7002 becomes number 3. A port below the configured
    // one gives 1, not zero or less.
    m_ShardId = shard.value_or(std::max(0, int{m_Port} - int{net.port}) + 1);
    // If this ends up empty, Approve asks joining clients for no password.
    m_ServerPassword = CommandLine::Get("-password", net.joinPassword);
}

void GameNetwork::ConfigureSession() {
    eng::NetSession* session = Session();
    if (!session) {
        eng::LogError("[Quillmarch] The network object has no network session");
        return;
    }
    const NetConfig& net = GameConfig::Instance().net;
    // Players are spawned by the room's rules, never by the session on its own; the session has
    // no scene management to switch off.
    eng::NetSettings& settings = session->Settings();
    // Capped before the cast, because a larger unsigned value would not fit in an int.
    settings.tickRate = static_cast<int>(std::min<uint32_t>(net.tickRate, std::numeric_limits<int>::max()));
    settings.connectAttemptMs = k_ConnectAttemptMs;
    settings.connectAttempts = k_ConnectAttempts;
    session->SetApprovalCheck([this](const eng::ConnectionRequest& request, eng::ConnectionResponse& response) {
        Approve(request, response);
    });
    // Gives the session a payload from the start, so a direct "-connect", which never passes
    // through JoinRoom, also sends protocol and password.
    RefreshPayload();
    m_Subscriptions.push_back(
        session->ClientConnected().Subscribe([this](eng::ClientId id) { OnClientConnected(id); }));
    m_Subscriptions.push_back(
        session->ClientDisconnected().Subscribe([this](eng::ClientId id) { OnClientDisconnected(id); }));
    m_Subscriptions.push_back(session->ServerStopped().Subscribe([this](bool host) { OnServerStopped(host); }));
    m_Subscriptions.push_back(session->ClientStopped().Subscribe([this](bool host) { OnClientStopped(host); }));
}

// The first match decides: server, then "-connect", then "-matchmake". With none of them the
// process stays idle until the player chooses.
void GameNetwork::OnStart() {
    // The self-test starts its own role.
    if (SmokeTest::Active()) return;
    if (DedicatedServer::Active()) {
        if (!StartServer()) eng::Application::Quit(k_ExitCannotServe);
        return;
    }
    const std::string connect = CommandLine::Get("-connect", "");
    if (!connect.empty()) {
        StartClient(connect, 0);
        return;
    }
    // Only notes the wish; OnFrame carries it out, because the accounts may not be ready to join
    // yet.
    if (!CommandLine::Get("-matchmake", "").empty()) m_JoinPending = true;
}

void GameNetwork::OnFrame() {
    if (!m_JoinPending) return;
    const AccountService* accounts = AccountService::Instance();
    if (accounts && !accounts->CanJoinRooms()) return;
    // Cleared before the call, so the automatic join is tried once and a failure is not repeated
    // every frame.
    m_JoinPending = false;
    JoinRoom(0);
}

// Blank values are skipped at the first two steps. A "-matchmake" address keeps winning for the
// whole run, even after SetServerAddress stores another.
std::string GameNetwork::ServerAddress() const {
    const std::string given = CommandLine::Get("-matchmake", "");
    if (!IsBlank(given)) return given;
    const std::string stored = eng::StoredSettings().GetString(ServerAddressKey);
    if (!IsBlank(stored)) return stored;
    return GameConfig::Instance().net.serverAddress;
}

void GameNetwork::SetServerAddress(std::string_view address) {
    eng::StoredSettings().SetString(ServerAddressKey, address);
    eng::StoredSettings().Save();
}

std::string GameNetwork::Password() const {
    return eng::StoredSettings().GetString(PasswordKey, GameConfig::Instance().net.joinPassword);
}

void GameNetwork::SetPassword(std::string_view password) {
    eng::StoredSettings().SetString(PasswordKey, password);
    eng::StoredSettings().Save();
    RefreshPayload();
}

std::vector<uint8_t> GameNetwork::Payload(std::string_view password) const {
    return BuildConnectionPayload(GameConfig::Instance().net.Protocol(), password, m_Ticket);
}

void GameNetwork::SetTicket(std::string_view ticket) {
    m_Ticket = ticket;
    RefreshPayload();
}

// Must run after each change of password or ticket, as the session keeps the bytes it was last
// given. Without a session it does nothing, and ConfigureSession builds the payload later from the
// current values.
void GameNetwork::RefreshPayload() {
    if (eng::NetSession* session = Session()) session->SetConnectionPayload(Payload(Password()));
}

void GameNetwork::JoinRoom(int32_t shard) {
    if (IsRunning() || !m_Matchmaker) return;
    m_JoinError.clear();
    AccountService* accounts = ActiveAccounts();
    if (!accounts) {
        // Drops a ticket left from an earlier join, so the payload carries an empty third field.
        SetTicket("");
        m_Matchmaker->Join(ServerAddress(), shard);
        return;
    }
    if (!accounts->CanJoinRooms()) {
        m_JoinError = accounts->Banned() ? accounts->BanNotice() : "Sign in first";
        return;
    }
    SetStatus("Getting a room ticket...");
    // The answer can arrive after this component is gone, so the callback holds a reference it can
    // test instead of a bare this.
    const eng::Ref<GameNetwork> self(this);
    accounts->RequestTicket([self, shard](const TicketResult& result) {
        GameNetwork* network = self.Get();
        if (!network) return;
        if (!result.Ok()) {
            network->m_JoinError = "Could not get a room ticket: " + result.error;
            network->SetStatus(network->m_JoinError);
            return;
        }
        // Stored before the matchmaker starts, so that the connection it leads to already carries
        // the new ticket.
        network->SetTicket(result.ticket);
        // The player reached a room some other way while the ticket was on its way. A search now
        // would only wait behind that session and join again the moment it ends.
        if (network->IsRunning()) return;
        if (ShardMatchmaker* matchmaker = network->m_Matchmaker.Get())
            matchmaker->Join(network->ServerAddress(), shard);
    });
}

void GameNetwork::BrowseRooms() {
    if (m_Matchmaker && !IsRunning()) m_Matchmaker->Browse(ServerAddress());
}

// The search is cancelled before the running check, because it can be under way while no session
// is listening. With nothing running, the status line stays as it was.
void GameNetwork::Leave() {
    if (m_Matchmaker) m_Matchmaker->Cancel();
    if (!IsRunning()) return;
    Session()->Shutdown();
    SetStatus("Offline");
}

}  // namespace qm
