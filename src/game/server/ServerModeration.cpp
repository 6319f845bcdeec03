/*
 * Turns cheat verdicts into log lines, account violations and disconnects. A verdict enters
 * through Act, which filters it, records the action and, for a verified account, starts the
 * violation routine. A kick also goes into a pending list that OnLateFrame empties, so the
 * disconnect happens later than the decision. The set of kicked clients is shared with the
 * violation routine, which can queue a removal of its own, and Forget must run when a connection
 * ends to clear that client's marks.
 */
#include "game/server/ServerModeration.h"

#include <fmt/format.h>

#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "game/core/TextClip.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameNetwork.h"

namespace qm {
namespace {

// The initialiser runs during static initialisation and hooks the process reset, after which the
// static pointer is null and the next Instance() call builds a new desk.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { ServerModeration::ForgetInstance(); });
    return true;
}();

bool Serving() {
    const eng::NetSession* session = eng::NetSession::Current();
    return session && session->IsServer();
}

}  // namespace

ServerModeration& ServerModeration::Instance() {
    (void)k_InstanceResetRegistered;
    if (!s_Instance) {
        eng::GameObject& object = eng::GameObject::Create(k_ObjectName);
        s_Instance = &object.AddComponent<ServerModeration>();
    }
    return *s_Instance;
}

int32_t ServerModeration::Shard() {
    const GameNetwork* network = GameNetwork::Instance();
    return network ? network->ShardId() : 0;
}

void ServerModeration::OnDestroy() {
    // The check matters when a newer desk has already replaced this one: a late destruction must
    // not clear the newer pointer.
    if (s_Instance == this) s_Instance = nullptr;
}

const ServerBackend& ServerModeration::Backend() {
    // The client and key are built once and then kept, so the reference stays valid while a
    // routine is suspended, for as long as the desk itself lives.
    if (!m_Backend) m_Backend = MakeServerBackend(GameConfig::Instance().net);
    return *m_Backend;
}

void ServerModeration::Remove(eng::ClientId client, std::string reason) {
    m_PendingRemovals.emplace_back(client, std::move(reason));
}

void ServerModeration::OnLateFrame() {
    if (m_PendingRemovals.empty()) return;
    std::vector<std::pair<eng::ClientId, std::string>> due;
    // Swapping before the loop leaves the member list empty, so a removal queued while a client is
    // being disconnected waits for the next frame instead of changing the list under the loop. It
    // also drops removals left over when the server is no longer running.
    due.swap(m_PendingRemovals);
    eng::NetSession* session = eng::NetSession::Current();
    if (!session || !session->IsServer()) return;
    for (auto& [client, reason] : due) session->DisconnectClient(client, std::move(reason));
}

void ServerModeration::Act(NetworkPlayer& player, const CheatMonitor& monitor, const CheatVerdict& verdict) {
    if (!player.IsSpawned() || player.IsDestroying()) return;
    if (!verdict.flag && !verdict.kick) return;
    if (!Serving() || player.IsBot.Value()) return;
    const eng::ClientId owner = player.OwnerClientId();
    // The server's own client can't be removed. A client already kicked stays connected until the
    // late frame, and further verdicts in that gap are ignored so that it isn't counted or posted
    // twice.
    if (owner == eng::k_ServerClientId || m_Kicked.count(owner) != 0) return;

    const std::optional<PlayerAccount> account = ServerAccounts::TryGet(owner);
    const bool verified = account && account->verified;
    const std::string who =
        verified ? fmt::format("{0} ({1})", player.Name(), account->accountId) : player.Name() + " (guest)";
    const std::string text = ModerationRules::VerdictText(verdict, monitor.Summary());
    const std::string kind(CheatMonitor::KindName(verdict.kind));

    if (verdict.kick) {
        ++m_Kicks;
        // Marked before the post starts, so a banned answer to this same violation doesn't queue a
        // second removal while the mark stands.
        m_Kicked.insert(owner);
        m_LastAction = "removed " + who + ": " + text;
        eng::LogWarning("[Quillmarch] ANTICHEAT " + m_LastAction);
        if (verified) {
            StartRoutine(
                Violation(account->accountId, kind, text, ModerationRules::Points(verdict.kind, true), true, 0));
        }
        // Guests are removed as well; only the violation post needs a verified account.
        Remove(owner, ModerationRules::KickReason(verdict.kind));
        return;
    }
    ++m_Flags;
    m_LastAction = "flagged " + who + ": " + text;
    eng::LogWarning("[Quillmarch] ANTICHEAT " + m_LastAction);
    if (verified) StartRoutine(Violation(account->accountId, kind, text, ModerationRules::k_FlagPoints, false, 0));
}

void ServerModeration::Note(std::string_view category, std::string_view kind, eng::ClientId client,
                            std::string_view text) {
    const eng::NetSession* session = eng::NetSession::Current();
    if (!session || !session->IsServer() || client == eng::k_ServerClientId) return;
    // The account must still be known when a leave is noted, otherwise the note is dropped here
    // without a log line.
    const std::optional<PlayerAccount> account = ServerAccounts::TryGet(client);
    if (!account || !account->verified) return;
    int32_t others = 0;
    for (const eng::ClientId connected : session->ConnectedClients()) {
        if (connected != eng::k_ServerClientId) ++others;
    }
    ServerEventRequest request;
    request.category = std::string(category);
    request.kind = std::string(kind);
    request.account = account->accountId;
    request.shard = Shard();
    request.players = ModerationRules::NotePlayers(others, kind == "leave");
    request.text = ClipText(text, ModerationRules::k_ClipChars, ModerationRules::k_ClipBytes);
    StartRoutine(SendNote(std::move(request)));
}

// Without this, a later connection given the same client id would inherit the kicked mark and have
// its verdicts ignored, or inherit a report cooldown.
void ServerModeration::Forget(eng::ClientId client) {
    m_Kicked.erase(client);
    m_LastReport.erase(client);
}

}  // namespace qm
