// Pose intake and the history sampling the ranged weapons ask for.

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {
constexpr float k_ItemExtrapolation = 0.05f;  // s past an item's newest sample that a sample may reach
}  // namespace

// A pose passes the gates in a fixed order: message rate, then death, then body validation. The
// rate is counted before the death check, so messages from a dead player still count towards it.
// Only a pose that clears all three reaches the simulation and the player.
void ServerCombat::OnPose(NetworkPlayer& player, const PoseSnapshot& pose) {
    if (!m_Sim || !m_Validator) return;
    PlayerState* state = StateOf(&player);
    if (!state) return;
    const double now = ServerNow();

    CheatVerdict flood;
    if (!state->cheat.Message(now, flood)) {
        Judge(*state, flood);
        return;
    }
    if (player.IsDead()) return;

    // The history, the fists and the accepted pose are all fed from this one copy, the same one
    // the validator is given, so they agree with each other.
    PoseSnapshot s = pose;
    const char* reason = nullptr;
    const int32_t id = player.CombatId();
    if (m_Validator->ValidateBody(state->body, s, now, reason)) {
        Judge(*state, state->cheat.Moved(s.headPos, s.time, now));
        m_Sim->PushPose(id, s);
        const KnockState knock = player.Knock.Value();
        const DismemberState& dismember = player.Dismember.Value();
        const bool down = knock.ActiveAt(now);
        // A fist counts only while the player is up, the hand is usable and it holds no supply. A
        // standing player with a bandage in the left hand and a sound, empty right hand gives
        // leftFree false and rightFree true.
        const bool leftFree = !down && dismember.HandUsable(Hand::Left) && state->supplyLeft == Supply::None;
        const bool rightFree = !down && dismember.HandUsable(Hand::Right) && state->supplyRight == Supply::None;
        m_Sim->PushFists(id, s, leftFree, rightFree);
        player.ServerAcceptPose(s);
        return;
    }

    ++m_RejectedPoses;
    // The validator may leave reason null, and building a std::string from a null pointer is
    // undefined, so an empty text stands in.
    const std::string why = reason ? reason : "";
    Reject(fmt::format("pose from {0} rejected: {1}", player.Object().Name(), why), false);
    Refused(&player, CheatMonitor::Classify(why.c_str()), why);
}

// Tells whether both histories already reach t, so that sampling there needs no guess past the
// newest entry. With t = 10.00, a body pose at 10.02 and an item sample at 9.98 give false,
// because the item still lags behind.
bool ServerCombat::HistoryCovers(const NetworkPlayer& player, const NetworkSword& item, double t) const {
    if (!m_Sim) return false;
    const auto body = m_Sim->Combatants().find(player.CombatId());
    if (body == m_Sim->Combatants().end() || body->second.body.Count() == 0) return false;
    if (body->second.body.Latest().time < t) return false;
    const auto track = m_Sim->Swords().find(item.CombatId());
    if (track == m_Sim->Swords().end() || track->second.history.Count() == 0) return false;
    return track->second.history.Latest().time >= t;
}

bool ServerCombat::TrySampleItem(const NetworkSword& item, double t, BladeSample& sample) const {
    sample = BladeSample{};
    if (!m_Sim) return false;
    const NetworkPlayer* owner = item.Player();
    const auto track = m_Sim->Swords().find(item.CombatId());
    if (!owner || track == m_Sim->Swords().end()) return false;
    if (!track->second.history.Sample(t, k_ItemExtrapolation, sample)) return false;
    // A sample left over from the owner's earlier life is refused here. By then it has already
    // been written to the output, so callers must go by the return value.
    return sample.lifeId == owner->Life.Value().lifeId;
}

bool ServerCombat::TrySampleHand(const NetworkPlayer& player, Hand hand, double t, eng::Vec3& position) const {
    position = eng::Vec3(0.0f);
    if (!m_Sim) return false;
    PoseSnapshot pose;
    // The simulation's pose sampling extrapolates at most 0.1 s past the newest pose.
    if (!m_Sim->TrySamplePose(player.CombatId(), t, pose)) return false;
    // The life is compared before position is written, so on failure the caller keeps the zero
    // vector set at the top.
    if (pose.lifeId != player.Life.Value().lifeId) return false;
    position = pose.HandPos(hand);
    return true;
}

}  // namespace qm
