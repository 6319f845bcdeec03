// A victim's client asks to pull a weapon out of its own body: the server gathers the facts, asks
// the pull rules and lends the weapon to the victim when they allow it.

#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "game/combat/BladeModel.h"
#include "game/core/Geometry.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/server/rulings/PullRules.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

void ServerCombat::HandlePullRequest(NetworkSword& item, eng::ClientId sender, Hand hand) {
    // A pull needs a hand; None would pass the lost-hand rule.
    if (!m_Sim || hand == Hand::None) return;

    // The sender's human player; with several, the last one counts.
    NetworkPlayer* victim = nullptr;
    for (NetworkPlayer* np : NetworkPlayer::All()) {
        if (np->Session() != item.Session() || np->IsBot.Value() || np->OwnerClientId() != sender) continue;
        victim = np;
    }

    const auto record = m_Swords.find(item.CombatId());
    const bool stuck = victim && record != m_Swords.end() && record->second.lodgedIn == victim->NetId();

    float handDistance = std::numeric_limits<float>::max();
    PoseSnapshot pose;
    BladeSample sample;
    if (victim && LatestPose(victim->CombatId(), pose) && LatestBlade(item.CombatId(), sample)) {
        const SwordDefinition& def = item.Def();
        const eng::Vec3 pommel = sample.position + sample.rotation * eng::Vec3{0.0f, def.pommelY, 0.0f};
        const eng::Vec3 tip = BladeModel::Tip(sample.position, sample.rotation, def);
        const eng::Vec3 at = pose.HandPos(hand);
        handDistance = eng::Distance(at, Geometry::ClosestPointOnSegment(at, pommel, tip));
    }

    const bool alive = victim && !victim->IsDead();
    const bool usable = victim && victim->Dismember->HandUsable(hand);
    const bool own = victim && item.Player() == victim;
    const std::optional<std::string> refusal =
        PullRules::Allowed(victim != nullptr, stuck, alive, usable, own, item.Borrowed(), item.Strikes(), handDistance,
                           m_Cfg.handling.pullReach);
    if (refusal) {
        if (m_Cfg.logHitsToConsole)
            eng::LogInfo("[Quillmarch] pull of {0} by client {1} refused: {2}", item.Object().Name(), sender, *refusal);
        return;
    }
    item.ServerBeginBorrow(*victim);
    if (m_Cfg.logHitsToConsole) {
        const NetworkPlayer* owner = item.Player();
        eng::LogInfo("[Quillmarch] PULL {0} pulls {1}'s {2} out of their body (hold {3:.0f} s)",
                     victim->Object().Name(), owner ? owner->Object().Name() : std::string(),
                     CombatNames::Of(item.kind), m_Cfg.handling.pulledOutHoldTime);
    }
}

}  // namespace qm
