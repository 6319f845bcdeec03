// Grapples on the server: a free hand that closes on another player's wrist or held weapon holds
// it while the two stay close, the hand stays shut and neither falls, for a few seconds at most.
// The grabber's client asks; the server checks the reach against its own histories, tells both
// owners, and ends the hold by its rules each frame.

#include <algorithm>
#include <string>

#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

// Used for the log's wrist wording only, after the target hand has been checked against None, so
// whatever is not Left can read as Right.
std::string_view HandName(Hand hand) { return hand == Hand::Left ? "Left" : "Right"; }

// Present, spawned and alive.
bool InPlay(const NetworkPlayer* player) { return player && player->IsSpawned() && !player->IsDead(); }

}  // namespace

// A weaponId of 0 asks for a wrist, and only then is targetHand used; for a weapon the holding
// hand is read from its latest sample. Apart from the spacing time, nothing is stored or sent
// until every check has passed.
void ServerCombat::HandleGrapple(NetworkPlayer& grabber, Hand hand, uint64_t targetId, uint64_t weaponId,
                                 Hand targetHand) {
    if (!m_Sim || !m_Cfg.combat.grappling || hand == Hand::None || grabber.IsDead()) return;
    PlayerState* state = StateOf(&grabber);
    if (!state || !grabber.Dismember->HandUsable(hand) || state->SupplyIn(hand) != Supply::None) return;

    // A refused attempt still counts for the spacing, so a client cannot probe for reach by
    // repeating its grab every frame.
    const double now = ServerNow();
    if (now - state->lastGrapple < k_GrappleSpacing) return;
    state->lastGrapple = now;

    // One hand keeps one hold at a time, while the grabber's other hand is free to have its own.
    for (const Grapple& g : m_Grapples) {
        if (g.grabber.Get() == &grabber && g.hand == hand) return;
    }

    const PlayerState* targetState = FindPlayer(CombatIdOf(targetId));
    NetworkPlayer* target = targetState ? targetState->player.Get() : nullptr;
    if (!target || target == &grabber || target->IsDead()) return;
    PoseSnapshot grabberPose;
    PoseSnapshot targetPose;
    // Reach is measured between poses the server already has, so the attempt fails if either
    // player has none.
    if (!LatestPose(grabber.CombatId(), grabberPose) || !LatestPose(target->CombatId(), targetPose)) return;
    const eng::Vec3 h = grabberPose.HandPos(hand);

    Grapple grapple;
    grapple.grabber = &grabber;
    grapple.target = target;
    grapple.hand = hand;
    float distance = 0.0f;
    if (weaponId != 0) {
        SwordState* item = FindSword(CombatIdOf(weaponId));
        NetworkSword* weapon = item ? item->sword.Get() : nullptr;
        // The weapon must be in the hands of the very player named in the request, or a grab could
        // be aimed at one player and land on another's item.
        if (!weapon || weapon->Player() != target || weapon->IsRanged()) return;
        BladeSample sample;
        if (!LatestBlade(weapon->CombatId(), sample) || !sample.Held()) return;
        grapple.weapon = weapon;
        grapple.targetHand = sample.HoldingHand();
        if (weapon->IsShield()) {
            // Measured from the rim: a hand on the edge of the plate has hold of it.
            grapple.localY = 0.0f;
            // With a radius of 0.3 m and the hand 0.35 m from the centre, the distance is 0.05. A
            // hand nearer than the rim gives a negative value, which passes the reach test.
            distance = eng::Length(h - sample.position) - m_Cfg.shield.radius;
        } else {
            const SwordDefinition& d = weapon->Def();
            const eng::Quat rotation = eng::Normalized(sample.rotation);
            // Brings the hand into the weapon's own frame, where y runs along its length. Clamping
            // y gives the nearest point between pommel and tip: with a tip at 0.9, a hand at 1.1
            // takes hold at 0.9, and the distance is measured to that point.
            const eng::Vec3 local = eng::Inverse(rotation) * (h - sample.position);
            grapple.localY = std::clamp(local.y, d.pommelY, d.TipY());
            distance = eng::Length(h - (sample.position + rotation * eng::Vec3(0.0f, grapple.localY, 0.0f)));
        }
    } else {
        if (targetHand == Hand::None || !target->Dismember->HandUsable(targetHand)) return;
        grapple.targetHand = targetHand;
        distance = eng::Length(h - targetPose.HandPos(targetHand));
    }
    // Written as a negated comparison so that a NaN distance is refused; a plain "greater than"
    // test would let it through.
    if (!(distance <= m_Cfg.combat.grappleReach + k_GrappleReachSlack)) return;

    grapple.since = now;
    // Stored before the messages go out. The closing true marks the start of a hold; EndGrapple
    // sends the same two messages with false.
    m_Grapples.push_back(grapple);
    target->GrappledRpc(grabber.NetId(), WireHand{hand}, weaponId, WireHand{grapple.targetHand}, grapple.localY, true);
    grabber.GrappleResultRpc(WireHand{hand}, target->NetId(), weaponId, WireHand{grapple.targetHand}, true);
    if (m_Cfg.logHitsToConsole) {
        const NetworkSword* weapon = grapple.weapon.Get();
        const std::string what =
            weapon ? std::string(CombatNames::Of(weapon->kind)) : std::string(HandName(grapple.targetHand)) + " wrist";
        eng::LogInfo("[Quillmarch] GRAPPLE {0} takes hold of {1}'s {2}", grabber.Object().Name(),
                     target->Object().Name(), what);
    }
}

void ServerCombat::HandleGrappleEnd(NetworkPlayer& grabber, Hand hand) {
    // Walks from the back because EndGrapple erases the entry: what moves down a place has already
    // been visited, so none is skipped.
    for (size_t i = m_Grapples.size(); i-- > 0;) {
        if (i < m_Grapples.size() && m_Grapples[i].grabber.Get() == &grabber && m_Grapples[i].hand == hand) {
            EndGrapple(i, "let go");
        }
    }
}

// Covers both sides: holds this player has on others and holds others have on them. KnockDown uses
// it to free everyone involved.
void ServerCombat::EndGrapplesOf(const NetworkPlayer& player, std::string_view reason) {
    for (size_t i = m_Grapples.size(); i-- > 0;) {
        if (i >= m_Grapples.size()) continue;
        const Grapple& g = m_Grapples[i];
        if (g.grabber.Get() == &player || g.target.Get() == &player) EndGrapple(i, reason);
    }
}

void ServerCombat::EndGrapple(size_t index, std::string_view reason) {
    if (index >= m_Grapples.size()) return;
    // Taken out first: the calls below only queue messages, but nothing may see a half-ended hold.
    const Grapple g = m_Grapples[index];
    m_Grapples.erase(m_Grapples.begin() + static_cast<std::ptrdiff_t>(index));
    NetworkPlayer* grabber = g.grabber.Get();
    NetworkPlayer* target = g.target.Get();
    const NetworkSword* weapon = g.weapon.Get();
    // Whoever has gone is sent as id 0, so the player who remains still learns that the hold is
    // over.
    const uint64_t weaponId = weapon && weapon->IsSpawned() ? weapon->NetId() : 0;
    if (target && target->IsSpawned()) {
        target->GrappledRpc(grabber ? grabber->NetId() : 0, WireHand{g.hand}, weaponId, WireHand{g.targetHand},
                            g.localY, false);
    }
    if (grabber && grabber->IsSpawned()) {
        grabber->GrappleResultRpc(WireHand{g.hand}, target ? target->NetId() : 0, weaponId, WireHand{g.targetHand},
                                  false);
    }
    if (m_Cfg.logHitsToConsole) eng::LogInfo("[Quillmarch] GRAPPLE over ({0})", reason);
}

// The tests run in a fixed order. Presence comes first because the later ones dereference both
// players, and those that need no pose come before those that do, so time and a lost hand end a
// hold even when no pose can be had.
void ServerCombat::KeepGrapples(double now) {
    for (size_t i = m_Grapples.size(); i-- > 0;) {
        if (i >= m_Grapples.size()) continue;
        // This reference into the list is dead once EndGrapple has erased the entry, which is why
        // each ending is followed by continue or is the last statement.
        const Grapple& g = m_Grapples[i];
        const NetworkPlayer* grabber = g.grabber.Get();
        const NetworkPlayer* target = g.target.Get();
        if (!InPlay(grabber) || !InPlay(target)) {
            EndGrapple(i, "gone");
            continue;
        }
        if (now - g.since > m_Cfg.combat.grappleMaxTime) {
            EndGrapple(i, "time");
            continue;
        }
        if (!grabber->Dismember->HandUsable(g.hand)) {
            EndGrapple(i, "hand lost");
            continue;
        }
        PoseSnapshot grabberPose;
        PoseSnapshot targetPose;
        // Without both histories the hold is neither confirmed nor broken this frame.
        if (!LatestPose(grabber->CombatId(), grabberPose) || !LatestPose(target->CombatId(), targetPose)) continue;
        // A hand that has only just closed may not show as holding yet, so an open hand is
        // overlooked until the grace has passed.
        if (now - g.since > k_OpenGrace && !ShowsHolding(grabberPose, g.hand)) {
            EndGrapple(i, "opened");
            continue;
        }
        const NetworkSword* weapon = g.weapon.Get();
        BladeSample sample;
        const bool weaponSampled = weapon && LatestBlade(weapon->CombatId(), sample);
        // A weapon nobody holds gives no grip on its owner, so the hold ends with it.
        if (weaponSampled && !sample.Held()) {
            EndGrapple(i, "dropped");
            continue;
        }
        // The point follows the gripped spot as the weapon moves and turns. For a shield localY is
        // 0, which makes it the centre; with no weapon sample the target's hand stands in.
        const eng::Vec3 holdPoint =
            weaponSampled ? sample.position + eng::Normalized(sample.rotation) * eng::Vec3(0.0f, g.localY, 0.0f)
                          : targetPose.HandPos(g.targetHand);
        // The hand grips a shield at its rim but is measured from the centre here, so the limit is
        // widened. A break distance of 0.4 m and an extra of 0.3 would allow 0.7.
        const float limit =
            m_Cfg.combat.grappleBreakDistance + (weapon && weapon->IsShield() ? k_ShieldBreakExtra : 0.0f);
        if (eng::Length(grabberPose.HandPos(g.hand) - holdPoint) > limit) EndGrapple(i, "torn free");
    }
}

}  // namespace qm
