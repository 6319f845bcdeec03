/*
 * Runs life and death in a room on the server: a kill writes the dead life and books a due time,
 * and the frame step later turns due entries into respawns. The static helpers settle which
 * session the process speaks through, and the server check and the clock both rest on that choice.
 * The schedule in m_RespawnAt is shared by kills, respawns and the dummy's removal. Until OnCreate
 * has found the network beside it, the process's current session answers instead.
 */
#include "game/session/GameSession.h"

#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/combat/WoundText.h"
#include "game/config/GameConfig.h"
#include "game/core/CommandLine.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerProgression.h"
#include "game/session/GameNetwork.h"
#include "game/session/SpawnPoint.h"
#include "game/session/rulings/SpawnRules.h"

namespace qm {
namespace {

// A scene forgotten without its callbacks (as tests do) must not leave the singleton behind.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { GameSession::ForgetInstance(); });
    return true;
}();

bool Present(const NetworkPlayer* player) { return player && player->IsSpawned() && !player->IsDestroying(); }

}  // namespace

eng::NetSession* GameSession::SessionOf() {
    if (s_Instance && s_Instance->m_Network) {
        if (eng::NetSession* session = s_Instance->m_Network->Session()) return session;
    }
    return eng::NetSession::Current();
}

bool GameSession::IsServer() {
    const eng::NetSession* session = SessionOf();
    return session && session->IsServer();
}

double GameSession::ServerNow() {
    const eng::NetSession* session = SessionOf();
    return session && session->IsListening() ? session->ServerTime() : eng::Time::Now();
}

int32_t GameSession::HumanCount() {
    // Only the room's own copies count: a process that also runs clients of the room holds a copy
    // of each player for every one of them.
    const eng::NetSession* room = SessionOf();
    int32_t humans = 0;
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        if (Present(player) && !player->IsBot.Value() && player->Session() == room) ++humans;
    }
    return humans;
}

bool GameSession::HasDummy() const { return Present(m_Dummy.Get()); }

NetworkPlayer* GameSession::Dummy() const { return m_Dummy.Get(); }

void GameSession::OnCreate() {
    s_Instance = this;
    m_Network = GetComponent<GameNetwork>();
}

void GameSession::OnStart() {
    m_ForceDummy = CommandLine::Has(k_ForceDummyOption);
    m_NoDummy = CommandLine::Has(k_NoDummyOption);
}

void GameSession::OnDestroy() {
    // A newer instance may already have taken the pointer, so only its current holder clears it.
    if (s_Instance == this) s_Instance = nullptr;
}

void GameSession::OnFrame() {
    if (!IsServer()) return;
    DummyRule();
    if (m_RespawnAt.empty()) return;
    const double now = ServerNow();
    m_Due.clear();
    for (const auto& [player, due] : m_RespawnAt) {
        // Players that have gone are collected too, so their entries leave the schedule.
        // Collecting first keeps this loop valid, because the erases below and in Respawn would
        // otherwise hit the map being walked.
        if (!Present(player.Get()) || now >= due) m_Due.push_back(player);
    }
    for (const eng::Ref<NetworkPlayer>& ref : m_Due) {
        m_RespawnAt.erase(ref);
        NetworkPlayer* player = ref.Get();
        // An entry whose player is already alive is dropped without starting another life.
        if (Present(player) && player->IsDead()) Respawn(*player);
    }
}

void GameSession::Kill(NetworkPlayer* player, DeathCause cause) { Kill(player, FatalWound::From(cause)); }

void GameSession::Kill(NetworkPlayer* player, const FatalWound& wound) {
    // A dead player is refused, so a second fatal hit in the same life neither moves the due time
    // nor reports another kill to progression.
    if (!IsServer() || !player || player->IsDead()) return;
    const NetConfig& net = GameConfig::Instance().net;
    const double now = ServerNow();
    const double delay = player->IsBot.Value() ? net.dummyRespawnDelay : net.respawnDelay;
    if (ServerCombat* combat = ServerCombat::Instance()) combat->MarkDead(*player, wound.cause);
    player->Life.Set(SpawnRules::DeadLife(player->Life.Value(), wound, now, delay));
    // With now at 100 and a delay of 5, the entry is due at 105, and the first frame step at or
    // after 105 acts on it.
    m_RespawnAt[eng::Ref<NetworkPlayer>(player)] = now + delay;
    eng::LogInfo("[Quillmarch] DEATH {}: {}, killed by {}", player->Object().Name(), SpawnRules::CauseName(wound.cause),
                 WoundText::Describe(wound));
    if (ServerProgression* progression = ServerProgression::Instance()) progression->OnKill(player, wound);
}

void GameSession::Respawn(NetworkPlayer& player) {
    if (!IsServer()) return;
    eng::Vec3 position;
    float yaw = 0.0f;
    Place(SafestSpawn(player), position, yaw);
    const PlayerLifeState life = SpawnRules::NextLife(player.Life.Value(), position, yaw);
    // The combat record starts the new life before any peer sees it.
    if (ServerCombat* combat = ServerCombat::Instance()) combat->BeginLife(player, life);
    player.Life.Set(life);
    // Respawn can also be called directly, and dropping the booking here stops the frame step from
    // acting on it later.
    m_RespawnAt.erase(eng::Ref<NetworkPlayer>(player));
    eng::LogInfo("[Quillmarch] RESPAWN {} (life {})", player.Object().Name(), life.lifeId);
}

}  // namespace qm
