/*
 * Keeps the server's records of players and held items in step with the combat simulation, under
 * the same combat ids. Registration creates the simulation on demand and adds to both sides;
 * unregistering removes from both and forgets the wounds tied to the id. New lives and deaths
 * change the health model first, then the simulation, and end by publishing the result through
 * Sync. Refused input takes a separate path: it is scored on the player's monitor, and a verdict
 * that flags or kicks is handed to moderation.
 */
#include "game/server/ServerCombat.h"

#include <fmt/format.h>

#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerModeration.h"
#include "game/server/ServerProgression.h"
#include "game/server/rulings/CombatRecords.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

// The registration is the constant's initialiser, so it runs once per process and not once per
// component.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { ServerCombat::ForgetInstance(); });
    return true;
}();

}  // namespace

ServerCombat::PlayerState::PlayerState(NetworkPlayer& player_, const GameConfig& cfg, float maxHealth)
    : player(player_), health(cfg.anatomy, maxHealth), cheat(cfg.net) {}

// A session that exists but is not listening also gives 0, so times taken on a client do not
// advance.
double ServerCombat::ServerNow() {
    const eng::NetSession* session = eng::NetSession::Current();
    return session && session->IsListening() ? session->ServerTime() : 0.0;
}

float ServerCombat::CombatDelay() const { return m_Sim ? m_Sim->EffectiveCombatDelay() : m_Cfg.combat.combatDelay; }

void ServerCombat::OnCreate() {
    (void)k_InstanceResetRegistered;
    s_Instance = this;
    m_Cfg = GameConfig::Instance();
}

void ServerCombat::OnDestroy() {
    // A component destroyed after a newer one was created must not clear the newer one's pointer.
    if (s_Instance == this) s_Instance = nullptr;
}

void ServerCombat::EnsureSim() {
    // The validator is made and reset together with the simulation, so testing m_Sim answers for
    // both.
    if (m_Sim) return;
    m_Sim = std::make_unique<CombatSimulation>(m_Cfg);
    m_Validator.emplace(m_Cfg.net);
}

// The pointer stays good while other players come and go, since map nodes do not move; it dies
// when this id is erased or registered again.
ServerCombat::PlayerState* ServerCombat::FindPlayer(int32_t combatId) {
    const auto it = m_Players.find(combatId);
    return it == m_Players.end() ? nullptr : &it->second;
}

const ServerCombat::PlayerState* ServerCombat::FindPlayer(int32_t combatId) const {
    const auto it = m_Players.find(combatId);
    return it == m_Players.end() ? nullptr : &it->second;
}

ServerCombat::SwordState* ServerCombat::FindSword(int32_t combatId) {
    const auto it = m_Swords.find(combatId);
    return it == m_Swords.end() ? nullptr : &it->second;
}

ServerCombat::PlayerState* ServerCombat::StateOf(const NetworkPlayer* player) {
    return player ? FindPlayer(player->CombatId()) : nullptr;
}

CheatMonitor* ServerCombat::MonitorOf(const NetworkPlayer* player) {
    PlayerState* state = StateOf(player);
    return state ? &state->cheat : nullptr;
}

// Can be called for a player who is already dead or dismembered: the replicated life and cuts are
// read back into the new records. Sync comes last so that it publishes the death too.
void ServerCombat::RegisterPlayer(NetworkPlayer& player) {
    EnsureSim();
    const PlayerLifeState life = player.Life.Value();
    const float maxHealth = player.IsBot.Value() ? m_Cfg.net.dummyHealth : 0.0f;
    const int32_t id = player.CombatId();
    // emplace keeps an existing entry, so without this a player registered again would carry on
    // with the old health and refusal scores.
    m_Players.erase(id);
    PlayerState& state = m_Players.emplace(id, PlayerState(player, m_Cfg, maxHealth)).first->second;
    PoseValidator::BeginLife(state.body, life.lifeId, life.spawnPos, ServerNow());

    m_Sim->AddCombatant(id, life.lifeId);
    m_Sim->SetDismember(id, player.Dismember.Value());
    if (life.dead) {
        state.health.Kill(life.cause);
        m_Sim->SetAlive(id, false);
    }
    Sync(state);
}

void ServerCombat::UnregisterPlayer(NetworkPlayer& player) {
    const int32_t id = player.CombatId();
    // The memories of wounds dealt to the player and by its fists go with it, even before any
    // simulation exists, so nothing is kept for an id that can never strike or be struck again.
    ForgetWounds(id);
    ForgetWounds(CombatSimulation::FistId(id, Hand::Left));
    ForgetWounds(CombatSimulation::FistId(id, Hand::Right));
    if (ServerProgression* progression = ServerProgression::Instance()) progression->ForgetPlayer(player);
    if (!m_Sim) return;
    m_Players.erase(id);
    m_Sim->RemoveCombatant(id);
}

void ServerCombat::RegisterSword(NetworkSword& item) {
    EnsureSim();
    NetworkPlayer* owner = item.Player();
    // An item without a player is left unregistered, since its stream needs the owner's life id
    // and the simulation the owner's combat id.
    if (!owner) return;
    const int32_t id = item.CombatId();
    SwordState state;
    state.sword = item;
    PoseValidator::BeginLife(state.stream, owner->Life.Value().lifeId);
    // Registering the same item again replaces its record, which also drops any lodging or throw
    // under way.
    m_Swords.insert_or_assign(id, state);
    m_Sim->AddSword(id, owner->CombatId(), item.kind, item.IsShield() ? nullptr : &item.Def());
}

void ServerCombat::UnregisterSword(NetworkSword& item) {
    const int32_t id = item.CombatId();
    ForgetWounds(id);
    if (!m_Sim) return;
    m_Swords.erase(id);
    m_Sim->RemoveSword(id);
}

void ServerCombat::ForgetWounds(int32_t combatId) {
    // The map is ordered by item first, so finding the id as a victim takes a full walk. erase
    // returns the next entry, which keeps the walk valid.
    for (auto it = m_LastWound.begin(); it != m_LastWound.end();) {
        if (it->first.first == combatId || it->first.second == combatId) {
            it = m_LastWound.erase(it);
        } else {
            ++it;
        }
    }
}

// Starts a new life in the existing record, so the registration and the combat id stand. It does
// nothing before a simulation exists or for an unregistered player.
void ServerCombat::BeginLife(NetworkPlayer& player, const PlayerLifeState& life) {
    if (!m_Sim) return;
    PlayerState* state = StateOf(&player);
    if (!state) return;
    const int32_t id = player.CombatId();

    state->health.Reset();
    state->hasLastWound = false;
    state->supplyLeft = Supply::None;
    state->supplyRight = Supply::None;
    EndGrapplesOf(player, "respawn");
    PoseValidator::BeginLife(state->body, life.lifeId, life.spawnPos, ServerNow());
    state->cheat.BeginLife();
    m_Sim->BeginLife(id, life.lifeId);

    // The default records go to both the replicated variables and the simulation; setting one
    // alone would leave clients and hit tests with different bodies.
    const DismemberState whole;
    const KnockState standing;
    player.Dismember.Set(whole);
    player.Knock.Set(standing);
    m_Sim->SetDismember(id, whole);
    m_Sim->SetKnock(id, standing);

    const uint64_t objectId = player.NetId();
    // Walks every item and not just the player's own, because anyone's blade may be lodged in this
    // body.
    for (auto& [itemId, item] : m_Swords) {
        // A blade left in the body of the last life would otherwise be "pulled out" of the new one
        // by its next sample.
        if (item.lodgedIn == objectId) item.lodgedIn = 0;
        const NetworkSword* sword = item.sword.Get();
        // From here on only the player's own items: their streams move to the new life id, and
        // throw tracking from the last life is dropped.
        if (!sword || sword->Player() != &player) continue;
        item.stream.has = false;
        item.stream.lifeId = life.lifeId;
        item.inFlight = false;
        item.hasCom = false;
    }
    // Arrows stuck in the body of the last life go at the next frame step.
    for (FlyingProjectile& fp : m_Projectiles) {
        // The test on stuckAt passes over projectiles still flying (-1) and those already marked
        // for removal (-1000).
        if (fp.victim.Get() == &player && fp.stuckAt >= 0.0f) fp.stuckAt = k_RemoveMark;
    }
    Sync(*state);
}

// Supplies in the hands are cleared before Sync, so the published record does not show a dead
// player holding one.
void ServerCombat::MarkDead(NetworkPlayer& player, DeathCause cause) {
    if (!m_Sim) return;
    PlayerState* state = StateOf(&player);
    if (!state) return;
    state->health.Kill(cause);
    state->supplyLeft = Supply::None;
    state->supplyRight = Supply::None;
    EndGrapplesOf(player, "dead");
    m_Sim->SetAlive(player.CombatId(), false);
    Sync(*state);
}

// Without a simulation, new lives, deaths and most of unregistering return early; the next
// registration builds a fresh one.
void ServerCombat::ResetAll() {
    m_Sim.reset();
    m_Validator.reset();
    m_Players.clear();
    m_Swords.clear();
    // The projectiles belong to the scene that is going; they are forgotten, not despawned.
    m_Projectiles.clear();
    // Ids of the next session may repeat this one's, so no wound of this one may outlive it.
    m_LastWound.clear();
    m_RejectedPoses = 0;
    m_RejectedBlades = 0;
    m_RejectedThrows = 0;
}

// Call after any change to health or held supplies: it publishes the record and passes both arm
// strengths to the simulation, which would otherwise keep using the old ones.
void ServerCombat::Sync(PlayerState& state) {
    NetworkPlayer* player = state.player.Get();
    if (!player) return;
    player->ServerSetHealth(state.health, state.supplyLeft, state.supplyRight);
    if (m_Sim) {
        m_Sim->SetArmStrength(player->CombatId(), state.health.ArmStrength(Hand::Left),
                              state.health.ArmStrength(Hand::Right));
    }
}

void ServerCombat::Reject(std::string_view message, bool thrown) {
    if (thrown) ++m_RejectedThrows;
    // Stored before the interval check, so the last reason is current even when its warning is
    // held back. One timer serves all reasons, so a burst of different refusals logs only the
    // first.
    m_LastRejectReason = std::string(message);
    const double now = eng::Time::RealNow();
    if (now - m_LastRejectLog < combat_limits::k_RejectLogInterval) return;
    m_LastRejectLog = now;
    eng::LogWarning("[Quillmarch] {0} (validation raises the bar against tampering but cannot prevent cheating)",
                    message);
}

// Kind None marks a refusal that is not held against anyone. Others are scored at server time, and
// the verdict is acted on at once.
void ServerCombat::Refused(NetworkPlayer* player, CheatKind kind, std::string_view detail) {
    if (kind == CheatKind::None) return;
    PlayerState* state = StateOf(player);
    if (!state) return;
    const CheatVerdict verdict = state->cheat.Refused(kind, ServerNow(), detail);
    Judge(*state, verdict);
}

void ServerCombat::Judge(PlayerState& state, const CheatVerdict& verdict) {
    if (!verdict.flag && !verdict.kick) return;
    NetworkPlayer* player = state.player.Get();
    if (!player) return;
    ServerModeration::Instance().Act(*player, state.cheat, verdict);
}

NetworkPlayer* ServerCombat::ScoredPlayer(NetworkPlayer& owner, eng::ClientId sender) const {
    // With an item lent by client 1 to client 3, a batch from client 3 fails this test and counts
    // against client 3's own human player.
    if (owner.OwnerClientId() == sender) return &owner;
    return NetworkPlayer::HumanOf(sender);
}

// Measures from the displayed pelvis, so k_BodyReach is added to cover the rest of the body.
// Players without a display pose are skipped, while dead ones still count. A point exactly at the
// reach is not near.
bool ServerCombat::NearBody(eng::Vec3 point, float radius) const {
    const float reach = radius + combat_limits::k_BodyReach;
    for (const auto& [id, state] : m_Players) {
        const NetworkPlayer* player = state.player.Get();
        if (!player || !player->HasDisplayPose()) continue;
        if (eng::Length(player->DisplayPose().pelvisPos - point) < reach) return true;
    }
    return false;
}

}  // namespace qm
