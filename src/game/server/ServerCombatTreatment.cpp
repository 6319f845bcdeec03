// Self-treatment on the server: a free hand pressed on a wound slows its bleeding, a bandage held
// on one long enough dresses it, a tourniquet held by a limb wound long enough ties off the limb,
// and supplies come out of the belt's pouches and go back into them. The clients only ask; every
// request that breaks a rule is dropped without an answer, and the client learns the outcome from
// the published health and the bandage message.

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/body/pose/BodySolver.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

eng::Vec3 ServerCombat::PouchPosition(const PoseSnapshot& pose, eng::Vec3 local) {
    return pose.pelvisPos + eng::Euler(0.0f, pose.torsoYaw, 0.0f) * local;
}

bool ServerCombat::LatestPose(int32_t combatId, PoseSnapshot& pose) const {
    if (!m_Sim) return false;
    const auto body = m_Sim->Combatants().find(combatId);
    if (body == m_Sim->Combatants().end() || !body->second.body.HasData()) return false;
    pose = body->second.body.Latest();
    return true;
}

bool ServerCombat::ShowsHolding(const PoseSnapshot& pose, Hand hand) {
    return HasAny(pose.flags, hand == Hand::Left ? PoseFlags::LeftHolding : PoseFlags::RightHolding);
}

bool ServerCombat::LatestBlade(int32_t itemId, BladeSample& sample) const {
    if (!m_Sim) return false;
    const auto track = m_Sim->Swords().find(itemId);
    if (track == m_Sim->Swords().end() || !track->second.history.HasData()) return false;
    sample = track->second.history.Latest();
    return true;
}

eng::Vec3 ServerCombat::PressPoint(Bone bone, eng::Vec3 local) const {
    const BonePose& b = m_PressSkeleton[bone];
    return b.position + b.rotation * local;
}

void ServerCombat::LogTreatment(const PlayerState& state, Bone bone, bool tourniquet, bool stump) const {
    if (!m_Cfg.logHitsToConsole) return;
    const NetworkPlayer* player = state.player.Get();
    const std::string name = player ? player->Object().Name() : std::string();
    const float bleed = state.health.BleedRate();
    if (tourniquet) {
        eng::LogInfo("[Quillmarch] TOURNIQUET {0}: {1}, bleed now {2:.1f} HP/s, {3} left", name, CombatNames::Of(bone),
                     bleed, state.health.Tourniquets());
    } else {
        eng::LogInfo("[Quillmarch] BANDAGE {0}: {1}{2}, bleed now {3:.1f} HP/s, {4} left", name, CombatNames::Of(bone),
                     stump ? " stump" : "", bleed, state.health.Bandages());
    }
}

void ServerCombat::HandlePressure(NetworkPlayer& player, Hand hand) {
    if (!m_Sim || hand == Hand::None || player.IsDead()) return;
    PlayerState* state = StateOf(&player);
    if (!state || !player.Dismember->HandUsable(hand)) return;
    PoseSnapshot pose;
    if (!LatestPose(player.CombatId(), pose) || ShowsHolding(pose, hand)) return;

    // Presses closer together than the spacing are dropped, so a client that floods the call
    // presses no faster than one that paces it.
    const double now = ServerNow();
    double& lastPress = hand == Hand::Left ? state->pressLeft : state->pressRight;
    const float sincePress = static_cast<float>(now - lastPress);
    if (sincePress < k_PressSpacing) return;
    lastPress = now;

    BodySolver::Solve(pose, m_Cfg.avatar, m_PressSkeleton);
    const HealthModel::ToWorld toWorld = [this](Bone bone, eng::Vec3 local) { return PressPoint(bone, local); };
    const eng::Vec3 at = pose.HandPos(hand);
    // A long pause is not a long press: one request counts for at most this much pressing.
    const float dt = std::min(sincePress, k_MaxPressStep);
    const float reach = m_Cfg.anatomy.bandageReach;

    Bone woundBone = Bone::Pelvis;
    eng::Vec3 woundLocal(0.0f);
    const bool open = state->health.NearestOpenWound(toWorld, at, reach, woundBone, woundLocal);
    const Supply held = state->SupplyIn(hand);

    Bone limbBone = Bone::Pelvis;
    eng::Vec3 limbLocal(0.0f);
    if (held == Supply::Tourniquet && state->health.NearestLimbWound(toWorld, at, reach, limbBone, limbLocal)) {
        const size_t i = hand == Hand::Left ? 0 : 1;
        if (now - state->bindLast[i] < k_BindGap) {
            state->bindHeld[i] += dt;
        } else {
            state->bindHeld[i] = 0.0f;
        }
        state->bindLast[i] = now;
        // The hand that holds the tourniquet on the limb still presses what lies under it.
        if (open) state->health.Press(woundBone, woundLocal, dt);
        if (state->bindHeld[i] >= m_Cfg.anatomy.tourniquetTime && state->health.Tourniquet(limbBone)) {
            state->bindHeld[i] = 0.0f;
            state->SetSupply(hand, Supply::None);
            player.BandagedRpc(static_cast<uint8_t>(limbBone), limbLocal,
                               static_cast<uint8_t>(std::clamp(state->health.Tourniquets(), 0, 255)), true, false);
            LogTreatment(*state, limbBone, true, false);
        }
    } else {
        if (!open) return;
        const float pressed = state->health.Press(woundBone, woundLocal, dt);
        if (held == Supply::Bandage && pressed >= m_Cfg.anatomy.bandageTime) {
            const bool stump = state->health.IsStump(woundBone, woundLocal);
            if (state->health.Bandage(woundBone, woundLocal)) {
                state->SetSupply(hand, Supply::None);
                player.BandagedRpc(static_cast<uint8_t>(woundBone), woundLocal,
                                   static_cast<uint8_t>(std::clamp(state->health.Bandages(), 0, 255)), false, stump);
                LogTreatment(*state, woundBone, false, stump);
            }
        }
    }
    Sync(*state);
    state->lastSync = static_cast<float>(eng::Time::Now());
}

void ServerCombat::HandleTakeSupply(NetworkPlayer& player, Hand hand, Supply kind) {
    if (!m_Sim || kind == Supply::None || hand == Hand::None || player.IsDead()) return;
    PlayerState* state = StateOf(&player);
    if (!state || !player.Dismember->HandUsable(hand) || state->SupplyIn(hand) != Supply::None) return;
    const double now = ServerNow();
    if (now - state->lastSupply < k_SupplySpacing) return;
    PoseSnapshot pose;
    if (!LatestPose(player.CombatId(), pose) || ShowsHolding(pose, hand)) return;

    // Taking does not use a supply up, so the one already in the other hand is not in the belt.
    const Hand other = hand == Hand::Left ? Hand::Right : Hand::Left;
    int stock = kind == Supply::Bandage ? state->health.Bandages() : state->health.Tourniquets();
    if (state->SupplyIn(other) == kind) --stock;
    if (stock < 1) return;

    const eng::Vec3 local = kind == Supply::Bandage ? m_Cfg.anatomy.bandagePouch : m_Cfg.anatomy.tourniquetPouch;
    const eng::Vec3 pouch = PouchPosition(pose, local);
    if (!(eng::Length(pose.HandPos(hand) - pouch) <= m_Cfg.anatomy.supplyReach + k_SupplyReachSlack)) return;

    state->lastSupply = now;
    state->SetSupply(hand, kind);
    Sync(*state);
}

void ServerCombat::HandleStowSupply(NetworkPlayer& player, Hand hand) {
    // No hand would read as the right one and put its supply away.
    if (hand == Hand::None) return;
    PlayerState* state = StateOf(&player);
    if (!state || state->SupplyIn(hand) == Supply::None) return;
    state->SetSupply(hand, Supply::None);
    Sync(*state);
}

}  // namespace qm
