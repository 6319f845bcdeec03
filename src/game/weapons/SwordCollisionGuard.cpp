// The swept guard of a held blade: between two physics steps the own blade and every other
// player's blade or shield move as segments and plates; when the two passed through each other the
// own item goes back to the moment they met, on its own side, and its approach is turned round.

#include "game/weapons/SwordCollisionGuard.h"

#include <algorithm>
#include <vector>

#include "engine/math/Scalar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/combat/ShieldModel.h"
#include "game/config/GameConfig.h"
#include "game/core/Geometry.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

SwordCollisionGuard::BladePose SwordCollisionGuard::Blade(Vec3 pos, const Quat& rot, const SwordDefinition& d) {
    return BladePose{BladeModel::BlockBase(pos, rot, d), BladeModel::Tip(pos, rot, d)};
}

NetworkSword* SwordCollisionGuard::Sword() {
    if (!sword) sword = Object().GetComponent<NetworkSword>();
    return sword.Get();
}

void SwordCollisionGuard::ResetHistory() {
    m_HasPrev = false;
    m_OtherPrev.clear();
}

// Must run once per physics step, as each sweep spans the time since the last call. The walk goes
// on even when sweeping is off, because it also records the poses the next step starts from.
void SwordCollisionGuard::Step(bool teleported) {
    NetworkSword* own = Sword();
    eng::Rigidbody* rb = own ? own->body.Get() : nullptr;
    if (!own || !rb) return;
    const GameConfig& cfg = GameConfig::Instance();
    const SwordHandlingConfig& h = cfg.handling;
    const ShieldDefinition& shieldDef = cfg.shield;
    const SwordDefinition& def = own->Def();
    BladePose mine = Blade(rb->Position(), rb->Rotation(), def);

    // A teleport would sweep the blade through everything between the two places, so that step
    // only records.
    const bool sweep = h.sweptBladeGuard && m_HasPrev && !teleported && !rb->IsKinematic();
    const SwordLodge* lodge = own->lodge.Get();
    // The shield this blade is lodged in is left out, or the guard would keep pushing the blade
    // out of it.
    const NetworkSword* exempt = lodge ? lodge->TargetShield() : nullptr;
    const NetworkPlayer* ownPlayer = own->Player();
    const eng::NetSession* session = own->Session();

    // A correction moves only the own body, so the list cannot change under the walk.
    for (NetworkSword* other : NetworkSword::All()) {
        if (other == own || other->IsRanged() || other->Session() != session) continue;
        const eng::Rigidbody* otherBody = other->body.Get();
        if (!otherBody) continue;
        const ItemPose pose{otherBody->Position(), otherBody->Rotation()};
        const BladePose blade = Blade(pose.position, pose.rotation, other->Def());
        const NetworkPlayer* otherPlayer = other->Player();
        const auto known = m_OtherPrev.find(eng::Ref<NetworkSword>(other));
        // An item seen for the first time has no earlier pose to sweep from and is only recorded.
        // An item without a player is still guarded against if the own item has one; when neither
        // has, the two null players compare equal and the pair is skipped.
        const bool guarded = sweep && (!otherPlayer || !otherPlayer->IsDead()) && other != exempt &&
                             otherPlayer != ownPlayer && known != m_OtherPrev.end();
        if (guarded) {
            const OtherPrev& prev = known->second;
            if (!other->IsShield()) {
                // The reach is both blade radii plus the extra: a radius of 0.01 m gives 0.05 m.
                const SegmentCrossing hit = Geometry::SegmentsCrossed(
                    m_MyPrev.basePt, m_MyPrev.tip, prev.blade.basePt, prev.blade.tip, mine.basePt, mine.tip,
                    blade.basePt, blade.tip, 2.0f * h.bladeCollisionRadius + k_ToleranceExtra);
                if (hit.crossed) {
                    Correct(*rb, hit.tCross, hit.point, hit.normalAtoB, 2.0f * h.bladeCollisionRadius, *other, h,
                            false);
                    // The body has moved, so the items still to come must be tested against the
                    // corrected blade.
                    mine = Blade(rb->Position(), rb->Rotation(), def);
                }
            } else {
                const PlateCrossing hit = ShieldModel::SegmentCrossed(
                    m_MyPrev.basePt, m_MyPrev.tip, mine.basePt, mine.tip,
                    ShieldModel::Center(prev.pose.position, prev.pose.rotation, shieldDef),
                    ShieldModel::Normal(prev.pose.rotation),
                    ShieldModel::Center(pose.position, pose.rotation, shieldDef), ShieldModel::Normal(pose.rotation),
                    shieldDef.radius + h.bladeCollisionRadius, k_ShieldSamples);
                if (hit.crossed) {
                    // Correct pushes against the normal it is given, so negating sideNormal moves
                    // the own item along it.
                    Correct(*rb, hit.tCross, hit.point, -hit.sideNormal,
                            shieldDef.HalfThickness() + h.bladeCollisionRadius, *other, h, true);
                    mine = Blade(rb->Position(), rb->Rotation(), def);
                }
            }
        }
        // Runs for exempt and unguarded items too, so their history is ready once they count. It
        // must follow the tests, which need the previous entry.
        m_OtherPrev[eng::Ref<NetworkSword>(other)] = OtherPrev{pose, blade};
    }

    // Stored after all corrections, so the next sweep starts on the near side of whatever was met.
    m_MyPrev = mine;
    m_MyPrevPose = ItemPose{rb->Position(), rb->Rotation()};
    m_HasPrev = true;
}

void SwordCollisionGuard::Correct(eng::Rigidbody& rb, float tc, Vec3 point, Vec3 nAtoB, float clearance,
                                  const NetworkSword& other, const SwordHandlingConfig& h, bool shield) {
    ++Corrections;
    const float t = std::clamp(tc, 0.0f, 1.0f);
    // Goes back along this step's path, then off the other item. With t at 0.25 and 8 cm
    // travelled, the body lands 2 cm along the path, less the clearance and 2 mm.
    const Vec3 back = eng::LerpUnclamped(m_MyPrevPose.position, rb.Position(), t) - nAtoB * (clearance + k_PushOut);
    rb.SetPose(back, eng::Normalized(eng::Slerp(m_MyPrevPose.rotation, rb.Rotation(), t)));

    const eng::Rigidbody* otherBody = other.body.Get();
    // A kinematic body counts as standing still, so only the own speed makes up the approach.
    const Vec3 otherVel = otherBody && !otherBody->IsKinematic() ? otherBody->Velocity() : Vec3(0.0f);
    const float approach = eng::Dot(nAtoB, rb.Velocity() - otherVel);
    // Changes only a closing speed and leaves sideways motion alone. At 5 m/s with a guardBounce
    // of 0.2 it takes away 6, so the items part at 1 m/s.
    if (approach > 0.0f) rb.SetVelocity(rb.Velocity() - nAtoB * (approach * (1.0f + h.guardBounce)));
    rb.SetAngularVelocity(rb.AngularVelocity() * k_AngularKeep);

    // A bind or a grind corrects every step; the ear and the hand take one knock per moment.
    const float now = static_cast<float>(eng::Time::Now());
    if (now - m_LastFeedback < k_FeedbackInterval) return;
    m_LastFeedback = now;
    // Uses the approach from before the bounce: 3 m/s gives 0.5, and so three quarters of the full
    // pulse. A parting blade gives 0 but still sounds at k_MinFeedback.
    const float k = eng::Clamp01(approach / k_FullFeedbackSpeed);
    ImpactAudio::Play(shield ? ImpactSound::Wood : ImpactSound::Clash, point, std::max(k, k_MinFeedback));
    // Read directly because Step has already filled the ref through Sword().
    const NetworkSword* own = sword.Get();
    const SwordPhysicsFollower* f = own ? own->follower.Get() : nullptr;
    const NetworkPlayer* player = own ? own->Player() : nullptr;
    // The sound has played by now; only the pulse needs a holding hand.
    if (!f || !f->IsHeld() || !player) return;
    if (IPoseSource* source = player->Source())
        source->SendHaptic(f->HeldHand(), (0.5f + 0.5f * k) * h.clashHaptic.x, h.clashHaptic.y);
}

}  // namespace qm
